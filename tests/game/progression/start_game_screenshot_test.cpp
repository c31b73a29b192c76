// The showroom on the headless surface in both modes with each card state (car 2 locked,
// car 3 for sale, car 1 owned), saved in the build folder as game_showroom_<mode>_<state>.png
// for a person to look at; also the unlock notice and the purchase dialog
// (game_showroom_unlock.png, game_showroom_buy.png).
// Drawn in each language folder (support/LanguageFolders.h); the Chinese frames' names end in _chinese.
#include <gtest/gtest.h>

#include <string>

#include "ProgressionFixture.h"
#include "progression/StartGame.h"
#include "record/GameData.h"
#include "engine/core/Director.h"
#include "support/LanguageFolders.h"

using namespace engine;

namespace {

class StartGameScreenshot : public ProgressionTest, public ::testing::WithParamInterface<std::string> {
protected:
    bool wantsSurface() const override { return true; }
    std::string languageFolder() const override { return GetParam(); }
};

TEST_P(StartGameScreenshot, BothModesWithEachCardState) {
    struct State {
        const char* name;
        int car, unlock, buy;
    };
    const State states[] = {{"locked", 2, 1, 1}, {"forsale", 3, 2, 1}, {"owned", 1, 2, 2}};
    for (bool browsing : {false, true}) {
        for (const State& s : states) {
            openShowroom(s.car, s.unlock, s.buy, browsing, true);
            driver->advance(0.6f);
            const std::string name =
                std::string("game_showroom_") + (browsing ? "browsing_" : "normal_") + s.name + ".png";
            screenshot(testing_lang::shotName(name, GetParam()));
        }
    }

    GameData* data = GameData::getInstance();
    data->setLevelNum(5);
    data->setNumberCar(2);
    data->setNumberUnlock1(1);
    data->setNumberBuy1(1);
    data->setLeftRight(true);
    run(StartGame::createScene());
    driver->advance(0.6f);
    ASSERT_NE(find("unlockNotice"), nullptr);
    screenshot(testing_lang::shotName("game_showroom_unlock.png", GetParam()));
    tap(find("goumai_3.png"));
    driver->advance(0.6f);
    tap(find("card"));
    ASSERT_NE(find("buyDialog"), nullptr);
    screenshot(testing_lang::shotName("game_showroom_buy.png", GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Languages, StartGameScreenshot, testing_lang::eachFolder(),
                         testing_lang::folderName);

}  // namespace
