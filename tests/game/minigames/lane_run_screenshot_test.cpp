// The lane run drawn on the headless GL surface at the countdown, mid-run with a clock
// flying to its box, and at the results panel; the frames are saved as lane_run_*.png in
// the build folder for a person to look at. The run must find every picture it asks for.
// Drawn in each language folder (support/LanguageFolders.h); the Chinese frames' names end in _chinese.
#include "LaneRunFixture.h"

#include "engine/io/MissingResources.h"
#include "engine/render/HeadlessGLView.h"
#include "engine/render/Screenshot.h"
#include "support/LanguageFolders.h"

using namespace engine;

namespace {

class LaneRunScreenshot : public LaneRunTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string languageFolder() const override { return GetParam(); }
    GLView* makeView() override {
        view = HeadlessGLView::create(1280, 720);
        return view;
    }
    std::string shot(const std::string& name) const {
        return testing_lang::shotPath("lane_run_" + name + ".png", GetParam());
    }
    HeadlessGLView* view = nullptr;
};

TEST_P(LaneRunScreenshot, CountdownMidRunWithAFlyingClockAndResults) {
    ASSERT_NE(view, nullptr) << "no headless GL surface (EGL surfaceless)";
    GameData::getInstance()->setHuaWen(3);
    build();
    driver->advance(0.4f);
    ASSERT_TRUE(saveScreenshot(view, shot("countdown")));

    for (int i = 0; i < 600 && !game->isRunning(); ++i) driver->step(1);
    // The flying clock shows no words that the countdown does not: in Chinese the run goes
    // on to its results.
    if (GetParam() == "english") {
        driver->advance(2.5f);
        game->upTime(1.f);  // a few seconds gone, so the clock's three count
        game->upTime(1.f);
        game->upTime(1.f);
        // A clock and a coin just ahead of the car in its lane: the run collects them itself.
        const Vec2 car = game->getCar()->getParent()->convertToWorldSpace(game->getCar()->getPosition());
        Sprite* clock = place(GameTwo::Clock);
        clock->setPosition(clock->getParent()->convertToNodeSpace(car + Vec2(160.f, 0.f)));
        Sprite* coin = place(GameTwo::Coin);
        coin->setPosition(coin->getParent()->convertToNodeSpace(car + Vec2(330.f, 0.f)));
        const int coins = game->getRunCoins();
        for (int i = 0; i < 120 && game->getRunCoins() == coins; ++i) driver->step(1);
        EXPECT_EQ(game->getRunCoins(), coins + 10);
        driver->advance(0.15f);
        ASSERT_TRUE(saveScreenshot(view, shot("clock")));
        driver->advance(3.f);
    }
    game->gameOverTwo();
    driver->advance(1.f);
    ASSERT_TRUE(saveScreenshot(view, shot("results")));
    EXPECT_TRUE(missingResources().empty()) << missingResources().front();
}

INSTANTIATE_TEST_SUITE_P(Languages, LaneRunScreenshot, testing_lang::eachFolder(),
                         testing_lang::folderName);

}  // namespace
