// The level selection drawn on the headless GL surface with the lane run free, and waiting
// with its countdown; saved as level_selection_*.png in the build folder for a person to
// look at. The scene must find every picture it asks for.
// Drawn in each language folder (support/LanguageFolders.h); the Chinese frames' names end in _chinese.
#include "support/BakedSceneFixture.h"

#include "progression/ChooseClose.h"
#include "engine/io/MissingResources.h"
#include "engine/io/UserDefault.h"
#include "engine/render/HeadlessGLView.h"
#include "engine/render/Screenshot.h"
#include "support/LanguageFolders.h"

using namespace engine;

namespace {

class LevelSelectionScreenshot : public BakedSceneFixture, public ::testing::WithParamInterface<std::string> {
protected:
    std::string languageFolder() const override { return GetParam(); }
    GLView* makeView() override {
        view = HeadlessGLView::create(1280, 720);
        return view;
    }
    std::string shot(const std::string& name) const {
        return testing_lang::shotPath("level_selection_" + name + ".png", GetParam());
    }
    HeadlessGLView* view = nullptr;
};

TEST_P(LevelSelectionScreenshot, FreeAndWaiting) {
    ASSERT_NE(view, nullptr) << "no headless GL surface (EGL surfaceless)";
    run(ChooseClose::createScene());
    driver->step(2);
    ASSERT_TRUE(saveScreenshot(view, shot("free")));
    UserDefault::getInstance()->setLargeIntForKey("login05Time", kNow + 7 * 60 + 5);
    Director::getInstance()->replaceScene(ChooseClose::createScene());
    driver->step(2);
    ASSERT_TRUE(saveScreenshot(view, shot("waiting")));
    EXPECT_TRUE(missingResources().empty()) << missingResources().front();
}

INSTANTIATE_TEST_SUITE_P(Languages, LevelSelectionScreenshot, testing_lang::eachFolder(),
                         testing_lang::folderName);

}  // namespace
