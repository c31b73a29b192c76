// The level selection drawn on the headless GL surface with the lane run free, and waiting
// with its countdown; saved as level_selection_*.png in the build folder for a person to
// look at. The scene must find every picture it asks for.
#include "support/BakedSceneFixture.h"

#include "progression/ChooseClose.h"
#include "engine/io/MissingResources.h"
#include "engine/io/UserDefault.h"
#include "engine/render/HeadlessGLView.h"
#include "engine/render/Screenshot.h"

using namespace engine;

namespace {

class LevelSelectionScreenshot : public BakedSceneFixture {
protected:
    GLView* makeView() override {
        view = HeadlessGLView::create(1280, 720);
        return view;
    }
    std::string shot(const std::string& name) const {
        return std::string(GARAGE_BINARY_DIR) + "/level_selection_" + name + ".png";
    }
    HeadlessGLView* view = nullptr;
};

TEST_F(LevelSelectionScreenshot, FreeAndWaiting) {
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

}  // namespace
