// The road race drawn on the headless GL surface at the countdown, mid-race with a jump over
// a barricade, and both results panels; the frames are saved as road_race_*.png in the build
// folder for a person to look at. The race must find every picture it asks for.
// Drawn in each language folder (support/LanguageFolders.h); the Chinese frames' names end in _chinese.
#include "RaceFixture.h"

#include "engine/io/MissingResources.h"
#include "engine/render/HeadlessGLView.h"
#include "engine/render/Screenshot.h"
#include "support/LanguageFolders.h"

using namespace engine;

namespace {

class RoadRaceScreenshot : public RaceFixture, public ::testing::WithParamInterface<std::string> {
protected:
    std::string languageFolder() const override { return GetParam(); }
    GLView* makeView() override {
        view = HeadlessGLView::create(1280, 720);
        return view;
    }
    std::string shot(const std::string& name) const {
        return testing_lang::shotPath("road_race_" + name + ".png", GetParam());
    }
    HeadlessGLView* view = nullptr;
};

TEST_P(RoadRaceScreenshot, CountdownJumpOverABarricadeAndBothResults) {
    ASSERT_NE(view, nullptr) << "no headless GL surface (EGL surfaceless)";
    record()->setHuaWen(2);
    record()->setInformationThree(3);
    run(RoadRace::createScene());
    driver->advance(0.4f);
    ASSERT_TRUE(saveScreenshot(view, shot("countdown")));

    RoadRace* r = startRace();
    // The jump shows no words that the countdown does not: in Chinese the race goes on to
    // its results.
    if (GetParam() == "english") {
        driver->advance(1.f);
        r->updateMoney();
        r->addBarricades(kTagBox);
        WeakHandle<FKSprite> box(r->getObstacles().back().get());
        r->addFKSprite(kTagCoin);
        // A box takes both jumps: the second at the top of the first. The picture is taken
        // above the box.
        ASSERT_TRUE(stepUntil([&] { return box && box->getPositionX() < 640.f; }, 400));
        tapScreen();
        driver->advance(0.5f);
        tapScreen();
        ASSERT_TRUE(stepUntil([&] { return !box || box->getPositionX() < 260.f; }, 200));
        ASSERT_TRUE(saveScreenshot(view, shot("jump")));
        const int lives = r->getLives();
        ASSERT_TRUE(stepUntil([&] { return !box || box->getPositionX() < 0.f; }, 200));
        EXPECT_EQ(r->getLives(), lives);  // cleared it
    }

    r->addGameOver(true, 1);
    driver->advance(2.f);
    ASSERT_TRUE(saveScreenshot(view, shot("win")));

    RoadRace* again = startRace();
    again->updateLVNum();
    again->addGameOver(false, 2);
    driver->advance(0.5f);
    ASSERT_TRUE(saveScreenshot(view, shot("loss")));
    EXPECT_TRUE(missingResources().empty()) << missingResources().front();
}

INSTANTIATE_TEST_SUITE_P(Languages, RoadRaceScreenshot, testing_lang::eachFolder(),
                         testing_lang::folderName);

}  // namespace
