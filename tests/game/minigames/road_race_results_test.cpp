// The road race's results: the pay-out of a win and of a loss, the bonus count-up, and where
// the button leads after the interstitial.
#include <gtest/gtest.h>

#include "RaceFixture.h"
#include "garage/GameScene.h"
#include "gui/MySprite.h"
#include "progression/ChooseClose.h"
#include "engine/core/Director.h"
#include "engine/gfx/LabelAtlas.h"

using namespace engine;

namespace {

class RaceResultsTest : public RaceFixture {
protected:
    /// Starts a race and picks up `coins` coins and `experience` experience pickups.
    RoadRace* raceWith(int coins, int experience) {
        RoadRace* r = startRace();
        for (int i = 0; i < coins; ++i) r->updateMoney();
        for (int i = 0; i < experience; ++i) r->updateLVNum();
        return r;
    }
    std::string coinBox() { return race()->getResultCoinLabel()->getString(); }
};

}  // namespace

TEST_F(RaceResultsTest, AWinPaysTheBonusAtOnceAndTheBoxCountsItUpAttributeByAttribute) {
    record()->setInformationOne(2);
    record()->setInformationTwo(3);
    record()->setInformationThree(1);
    RoadRace* r = raceWith(4, 2);  // 40 coins, 10 experience
    const int T = record()->getTotalMoney(), TE = record()->getTotalExperience();
    r->addGameOver(true, 1);
    EXPECT_EQ(record()->getTotalMoney(), T + 40 + 60);
    EXPECT_EQ(record()->getTotalExperience(), TE + 10);
    EXPECT_EQ(record()->getFixedMoney(), 100);
    EXPECT_EQ(record()->getFixedExperience(), 30);
    EXPECT_NE(driver->find("tankuang_1_3.png"), nullptr);
    EXPECT_NE(driver->find("goumai_6_1.png"), nullptr);

    // A tick every 1.1 s, one attribute a tick; then the confetti on the fourth.
    std::vector<std::string> shown{coinBox()};
    for (int f = 0; f < 60 * 6 && played("audio/success.wav") == 0; ++f) {
        driver->step();
        if (coinBox() != shown.back()) shown.push_back(coinBox());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"40", "60", "90", "100"}));
    driver->advance(0.6f);
    EXPECT_EQ(played("audio/success.wav"), 1);  // the fourth tick: confetti, then no more
    driver->advance(3.f);
    EXPECT_EQ(played("audio/success.wav"), 1);
    EXPECT_EQ(record()->getTotalMoney(), T + 100);  // the count-up only showed it
    EXPECT_EQ(record()->getPresentMoney(), 100);
}

TEST_F(RaceResultsTest, ALossPaysExactlyWhatWasPickedUpWithNoCountUp) {
    RoadRace* r = raceWith(3, 1);
    const int T = record()->getTotalMoney(), TE = record()->getTotalExperience();
    r->addGameOver(false, 1);
    EXPECT_EQ(record()->getTotalMoney(), T + 30);
    EXPECT_EQ(record()->getTotalExperience(), TE + 5);
    EXPECT_EQ(record()->getHomePageNum(), 3);
    EXPECT_EQ(record()->getFixedMoney(), 0);
    EXPECT_EQ(played("audio/fail.wav"), 1);
    driver->advance(5.f);
    EXPECT_EQ(coinBox(), "30");
    EXPECT_EQ(record()->getPresentMoney(), 30);
    EXPECT_EQ(played("audio/success.wav"), 0);
}

TEST_F(RaceResultsTest, TheButtonLeadsWhereTheCarsStateSaysAfterTheInterstitial) {
    struct Case {
        int clean, repair, fuelBefore;
        bool levelSelection;
        int station;
    };
    // Fuel 1 before the start is 0 after it: the garage at the pump.
    for (const Case& c : {Case{5, 5, 5, true, 3}, Case{5, 5, 1, false, 4}, Case{1, 5, 5, false, 3},
                          Case{5, 0, 5, false, 2}}) {
        SCOPED_TRACE(testing::Message() << c.clean << c.repair << c.fuelBefore);
        record()->setNumberClean1(c.clean + 1);  // the start takes one
        record()->setNumberRepairCar1(c.repair);
        record()->setNumberGasolineCar1(c.fuelBefore);
        RoadRace* r = startRace();
        ASSERT_NE(r, nullptr);
        r->addGameOver(false, 1);
        if (c.clean == 1) record()->setNumberClean1(0);
        ASSERT_TRUE(driver->tapNode(r->getResultButton()));
        EXPECT_EQ(played("audio/addCoin.wav"), 0);  // the gate is closed: no click sound
        EXPECT_NE(layer<RoadRace>(), nullptr);      // nothing before the interstitial is over
        EXPECT_EQ(record()->getHomePageNum(), 3);    // the loss stored the wash bay
        driver->advance(0.3f);
        EXPECT_EQ(layer<ChooseClose>() != nullptr, c.levelSelection);
        EXPECT_EQ(layer<GameScene>() != nullptr, !c.levelSelection);
        // The level selection stores the pump for its own way back.
        EXPECT_EQ(record()->getHomePageNum(), c.levelSelection ? 4 : c.station);
        Director::getInstance()->replaceScene(Scene::create());
        driver->step(2);
        audio->clear();
    }
}

TEST_F(RaceResultsTest, TheButtonDuringTheCountUpLeavesAtOnceWithTheBalanceAlreadyRight) {
    RoadRace* r = raceWith(2, 0);
    const int T = record()->getTotalMoney();
    const int bonus = 10 * (record()->getInformationOne() + record()->getInformationTwo() +
                            record()->getInformationThree());
    r->addGameOver(true, 1);
    driver->advance(1.2f);  // one attribute counted
    ASSERT_TRUE(driver->tapNode(r->getResultButton()));
    driver->advance(0.3f);
    EXPECT_NE(layer<ChooseClose>(), nullptr);
    EXPECT_EQ(record()->getTotalMoney(), T + 20 + bonus);
}

TEST_F(RaceResultsTest, TouchesBelowThePanelReachNothing) {
    RoadRace* r = raceWith(0, 0);
    r->addGameOver(false, 1);
    const int jumps = record()->getTwoJump();
    const int money = record()->getTotalMoney();
    tapScreen();
    ASSERT_TRUE(driver->tapNode(driver->find("maitan_fanhui.png")));
    EXPECT_EQ(record()->getTwoJump(), jumps);
    EXPECT_EQ(record()->getTotalMoney(), money);
    EXPECT_NE(layer<RoadRace>(), nullptr);
}
