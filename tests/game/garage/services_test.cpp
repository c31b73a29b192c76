// The three stations through real touches and the headless clock: what each service
// charges and pays, how the states and overlays change over time, the shortfall dialog,
// the station checks, the upgrade board and the way out.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ServicesFixture.h"
#include "engine/core/Director.h"
#include "gui/MySprite.h"

using namespace engine;

namespace {

class Services : public ServicesFixture {};

TEST_F(Services, RefuelChargesSixteenPerMissingUnitOrOpensTheShortfallDialog) {
    struct Case {
        int fuel, coins;
        int coinsAfter, experienceGained;
        bool dialog;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {5, 0, 0, 0, false, {}},                 // a full tank pumps for nothing, no label
        {1, 64, 0, 4, false, {".4", "/64"}},     // exactly enough
        {1, 63, 63, 0, true, {}},                // one coin short
        {0, 100, 20, 5, false, {".5", "/80"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fuel " << c.fuel << " coins " << c.coins);
        GameScene* g = garageAt(kFuelPump, {.coins = c.coins, .fuel = c.fuel, .experience = 10});
        g->onRefuel();
        EXPECT_EQ(data()->getTotalMoney(), c.coinsAfter);
        EXPECT_EQ(data()->getTotalExperience(), 10 + c.experienceGained);
        EXPECT_EQ(data()->getNumberGasolineCar1(), c.dialog ? c.fuel : 5);
        EXPECT_EQ(g->getNoVideoDialog() != nullptr, c.dialog);
        EXPECT_EQ(chargeLabels(), c.labels);
        EXPECT_FALSE(data()->getButtonTouch());  // a dialog or the pump holds the gate
    }
}

TEST_F(Services, ThePumpCountsNinetyNineFramesAfterTheNozzleThenOpensTheGate) {
    GameScene* g = garageAt(kFuelPump, {.coins = 100, .fuel = 2});
    setJiaYouNum = 0;  // a process-wide count: an earlier pump may have left it anywhere
    g->onRefuel();
    EXPECT_TRUE(lastEffectIs("audio/gas.wav"));
    driver->advance(0.5f);  // the nozzle's five frames
    EXPECT_EQ(g->getPumpLabel(0)->getString(), "00.00");
    int waited = 0;
    while (setJiaYouNum == 0 && waited < 20) {
        driver->step();
        ++waited;
    }
    EXPECT_LE(waited, 10);  // its pause of 0.1 s, then the count starts on the next frame
    const int started = setJiaYouNum;
    EXPECT_GE(started, 1);
    EXPECT_EQ(g->getPumpLabel(0)->getString(), std::to_string(started) + "." + std::to_string(started));
    EXPECT_FALSE(data()->getButtonTouch());
    driver->step(99 - started - 1);
    EXPECT_EQ(setJiaYouNum, 99 - 1);
    EXPECT_FALSE(data()->getButtonTouch());
    driver->step();
    EXPECT_EQ(setJiaYouNum, 99);
    EXPECT_EQ(g->getPumpLabel(0)->getString(), "99.99");
    EXPECT_EQ(g->getPumpLabel(1)->getString(), "99.99");
    EXPECT_TRUE(data()->getButtonTouch());
    EXPECT_TRUE(shineShown(g));
    driver->step(10);
    EXPECT_EQ(setJiaYouNum, 99);  // the count stopped
}

TEST_F(Services, RefuelAndRepairWorkOnlyAtTheirOwnStation) {
    GameScene* g = garageAt(kWashBay, {.coins = 500, .body = 1, .fuel = 1});
    g->onRefuel();
    g->onRepair();
    EXPECT_EQ(data()->getTotalMoney(), 500);
    EXPECT_EQ(data()->getNumberGasolineCar1(), 1);
    EXPECT_EQ(data()->getNumberRepairCar1(), 1);
    EXPECT_TRUE(data()->getButtonTouch());
    // Half-way through a drive the layer is not at the pump yet.
    g->carMove(90.f, 1, 1.f, -1.f);
    data()->setButtonTouch(true);
    driver->advance(0.3f);
    g->onRefuel();
    EXPECT_EQ(data()->getNumberGasolineCar1(), 1);
}

TEST_F(Services, RepairWithThirtyNineCoinsOpensTheDialogWithFortyItRepairsStepByStep) {
    GameScene* g = garageAt(kRepairStation, {.coins = 39, .body = 1});
    g->onRepair();
    ASSERT_NE(g->getNoVideoDialog(), nullptr);
    EXPECT_EQ(data()->getTotalMoney(), 39);
    EXPECT_EQ(data()->getNumberRepairCar1(), 1);
    // The dialog's button closes it and opens the gate.
    driver->tapNode(g->getNoVideoDialog()->getChildren().front()->getChildren().back());
    EXPECT_EQ(g->getNoVideoDialog(), nullptr);
    EXPECT_TRUE(data()->getButtonTouch());

    g = garageAt(kRepairStation, {.coins = 40, .body = 1, .experience = 7});
    g->onRepair();
    EXPECT_EQ(data()->getTotalMoney(), 0);
    EXPECT_EQ(data()->getTotalExperience(), 11);
    EXPECT_EQ(chargeLabels(), (std::vector<std::string>{".4", "/40"}));
    // One step at once and after 1, 2 and 3 s; the crack overlay follows each step.
    const std::pair<float, int> steps[] = {{0.f, 2}, {0.5f, 2}, {1.5f, 3}, {2.5f, 4}, {3.25f, 5}};
    float now = 0.f;
    for (const auto& [at, condition] : steps) {
        driver->advance(at - now);
        now = at;
        EXPECT_EQ(data()->getNumberRepairCar1(), condition) << "at " << at << " s";
        ASSERT_NE(g->getCrackOverlay(), nullptr);
        EXPECT_EQ(g->getCrackOverlay()->getChildren().front()->getOpacity(), 250 - 50 * condition);
    }
    driver->advance(0.3f);  // 3.55 s: the hammer's last blow
    EXPECT_FALSE(data()->getButtonTouch());
    EXPECT_NE(driver->find("hammer"), nullptr);
    driver->advance(0.4f);  // 3.9 s: the hammer is done
    EXPECT_TRUE(data()->getButtonTouch());
    EXPECT_EQ(driver->find("hammer"), nullptr);
    driver->advance(0.2f);  // 4.1 s: finished
    EXPECT_EQ(data()->getNumberRepairCar1(), 5);
    EXPECT_EQ(g->getCrackOverlay(), nullptr);
    EXPECT_EQ(g->getCarSmoke()->getOpacity(), 0);
    EXPECT_TRUE(lastEffectIs("audio/1.wav"));
    EXPECT_FALSE(engine::UserDefault::getInstance()->hasKey("repairPaid"));
}

TEST_F(Services, ARepairCutShortByAKillIsFinishedWhenTheRecordIsLoadedAgain) {
    GameScene* g = garageAt(kRepairStation, {.coins = 40, .body = 1, .experience = 7});
    g->onRepair();
    driver->advance(1.5f);
    ASSERT_EQ(data()->getNumberRepairCar1(), 3);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("repairPaid"), 1);
    // The process ends here: the store and the record are read back as a new run finds them.
    GameData::destroyInstance();
    engine::UserDefault::destroyInstance();
    EXPECT_EQ(data()->getNumberRepairCar1(), 5);
    EXPECT_EQ(data()->getTotalMoney(), 0);
    EXPECT_EQ(data()->getTotalExperience(), 11);
    EXPECT_FALSE(engine::UserDefault::getInstance()->hasKey("repairPaid"));
}

TEST_F(Services, ScrubWithNineteenCoinsOpensTheDialogAndWithTwentyStarts) {
    GameScene* g = garageAt(kWashBay, {.coins = 19, .clean = 0});
    pressSpongeOntoCar(g);
    EXPECT_NE(g->getNoVideoDialog(), nullptr);
    EXPECT_FALSE(g->isScrubbing());
    driver->release(onCar(g));

    g = garageAt(kWashBay, {.coins = 20, .clean = 0});
    pressSpongeOntoCar(g);
    EXPECT_EQ(g->getNoVideoDialog(), nullptr);
    EXPECT_TRUE(g->isScrubbing());
    EXPECT_EQ(g->getSponge()->getLocalZOrder(), 10000000);
    EXPECT_EQ(g->getBubbles()->getPosition(), g->getSponge()->getPosition());
}

TEST_F(Services, OneTouchScrubsNothingToCleanInStagesOfFiftyFortyThirtyTwentyAndTenFrames) {
    GameScene* g = garageAt(kWashBay, {.coins = 20, .clean = 0, .experience = 3});
    pressSpongeOntoCar(g);
    const int stageFrames[] = {50, 40, 30, 20, 10};
    for (int s = 0; s < 5; ++s) {
        SCOPED_TRACE(testing::Message() << "stage from " << s);
        driver->step(stageFrames[s] - 1);
        EXPECT_EQ(data()->getNumberClean1(), s);
        driver->step();
        EXPECT_EQ(data()->getNumberClean1(), s + 1);
        // Each stage is paid as it is done; the labels wait for the end of the scrub.
        EXPECT_EQ(data()->getTotalMoney(), 20 - 4 * (s + 1));
        EXPECT_EQ(data()->getTotalExperience(), 3 + s + 1);
        if (s < 4) {
            EXPECT_EQ(g->getWashStages(), s + 1);
            EXPECT_TRUE(chargeLabels().empty());
        }
    }
    // Clean: the five stages' labels, the shine, the check stopped.
    EXPECT_EQ(data()->getTotalMoney(), 0);
    EXPECT_EQ(data()->getTotalExperience(), 8);
    EXPECT_EQ(chargeLabels(), (std::vector<std::string>{".5", "/20"}));
    EXPECT_TRUE(shineShown(g));
    EXPECT_FALSE(g->isScrubbing());
    driver->step(30);
    driver->release(onCar(g));
    driver->step();
    EXPECT_EQ(data()->getTotalMoney(), 0);  // nothing more on release
    EXPECT_EQ(data()->getTotalExperience(), 8);
    EXPECT_EQ(g->getSponge()->getPosition(), perVec2(1.85f, 0.42f));
    EXPECT_EQ(audio->callsOf("stopEffect").size(), 1u);
}

TEST_F(Services, ReleasingAScrubPaysForItsCompletedStagesOnly) {
    struct Case {
        int frames;
        int cleanAfter, coinsAfter;
    };
    // 30 frames complete no stage; 95 complete two (50 + 40) and part of a third.
    for (const Case& c : {Case{30, 0, 25}, Case{95, 2, 17}}) {
        SCOPED_TRACE(c.frames);
        GameScene* g = garageAt(kWashBay, {.coins = 25, .clean = 0});
        pressSpongeOntoCar(g);
        driver->step(c.frames);
        driver->release(onCar(g));
        driver->step();
        EXPECT_EQ(data()->getNumberClean1(), c.cleanAfter);
        EXPECT_EQ(data()->getTotalMoney(), c.coinsAfter);
        EXPECT_EQ(data()->getTotalExperience(), c.cleanAfter);
        EXPECT_EQ(shineShown(g), c.cleanAfter > 0);
        // The overlay is the one of the new state, not the half-scrubbed one.
        EXPECT_EQ(dirtOpacity(g), 250 - 50 * c.cleanAfter - (c.cleanAfter == 0 ? 5 * c.frames : 0));
    }
}

TEST_F(Services, LeavingTheGarageInTheMiddleOfAScrubStopsTheWashSound) {
    GameScene* g = garageAt(kWashBay, {.coins = 20, .clean = 0});
    pressSpongeOntoCar(g);
    driver->step(10);
    const auto plays = audio->callsOf("playEffect");
    ASSERT_FALSE(plays.empty());
    ASSERT_TRUE(plays.back().loop);
    Director::getInstance()->replaceScene(Scene::create());
    driver->step(2);
    const auto stops = audio->callsOf("stopEffect");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].handle, plays.back().handle);
}

TEST_F(Services, EveryStageNeedsFourCoinsInHand) {
    GameScene* g = garageAt(kWashBay, {.coins = 20, .clean = 3});
    pressSpongeOntoCar(g);
    driver->step(20);
    EXPECT_EQ(data()->getNumberClean1(), 4);
    data()->setTotalMoney(3);  // spent meanwhile
    driver->step(30);
    EXPECT_EQ(data()->getNumberClean1(), 4);
    EXPECT_EQ(dirtOpacity(g), 0);
}

TEST_F(Services, ScrubbingACleanCarShinesAtTheFirstContactAndChargesNothing) {
    GameScene* g = garageAt(kWashBay, {.coins = 50, .clean = 5});
    pressSpongeOntoCar(g);
    driver->step();
    EXPECT_TRUE(shineShown(g));
    EXPECT_FALSE(g->isScrubbing());
    EXPECT_EQ(carZangDongXiSpriteQJ, 1);
    driver->release(onCar(g));
    driver->step();
    EXPECT_EQ(data()->getTotalMoney(), 50);
    EXPECT_EQ(data()->getTotalExperience(), 0);
}

TEST_F(Services, AnUpgradeCostsFiveHundredPerLevelAndItsButtonGoesAtLevelFive) {
    data()->setCarNum(1);
    data()->setInformationOne(3);
    data()->setInformationTwo(5);
    GameScene* g = garageAt(kRepairStation, {.coins = 4000});
    EXPECT_EQ(g->getUpgradeButton(2), nullptr);  // already at 5: no button at all
    ASSERT_NE(g->getUpgradeButton(1), nullptr);
    EXPECT_TRUE(shows(g->getUpgradeRow(1), "xinxikuang_4_4.png"));
    driver->tapNode(g->getUpgradeButton(1));
    EXPECT_EQ(data()->getTotalMoney(), 2500);
    EXPECT_EQ(data()->getInformationOne(), 4);
    EXPECT_TRUE(shows(g->getUpgradeRow(1), "xinxikuang_4_5.png"));
    EXPECT_TRUE(shows(g->getUpgradeButton(1), "xinxikuang_3_4.png"));
    EXPECT_EQ(chargeLabels(), (std::vector<std::string>{"/1500"}));
    EXPECT_TRUE(lastEffectIs("audio/buy.wav"));
    driver->tapNode(g->getUpgradeButton(1));
    EXPECT_EQ(data()->getTotalMoney(), 500);
    EXPECT_EQ(data()->getInformationOne(), 5);
    EXPECT_EQ(g->getUpgradeButton(1)->getOpacity(), 0);
    // Invisible from now on: no charge, no dialog, whatever the coins.
    for (int coins : {0, 9999}) {
        data()->setTotalMoney(coins);
        g->onUpgrade(1);
        EXPECT_EQ(data()->getTotalMoney(), coins);
        EXPECT_EQ(data()->getInformationOne(), 5);
        EXPECT_EQ(g->getShortfallSlot(), nullptr);
    }
    // Too few coins for a visible button: the purchase shortfall dialog.
    data()->setTotalMoney(100);
    g->onUpgrade(3);
    EXPECT_NE(g->getShortfallSlot(), nullptr);
}

TEST_F(Services, LeavingWithNoCleanlinessAndNoConditionSendsTheCarToTheRepairStation) {
    GameScene* g = garageAt(kFuelPump, {.clean = 0, .body = 0});
    GameScene::GoToGame(g);
    EXPECT_NE(findPicture("tankuang_2_5_1.png"), nullptr);
    driver->advance(1.6f);
    EXPECT_EQ(g->getMainLayer()->getPosition(), Vec2::ZERO);
    EXPECT_EQ(data()->getHomePageNum(), 2);
    driver->advance(0.5f);
    EXPECT_EQ(findPicture("tankuang_2_5_1.png"), nullptr);
}

// The process dies between the writes of a refuel: the store keeps all of it or none.
void killAt(const char* step) {
    if (std::string(step) == "experience") kill(getpid(), SIGKILL);
}

TEST_F(Services, ARefuelKilledBetweenItsWritesLeavesNoneOfThem) {
    GameScene* g = garageAt(kFuelPump, {.coins = 100, .fuel = 1, .experience = 6});
    ASSERT_NE(g, nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        GameScene::setServiceStepHookForTesting(killAt);
        g->onRefuel();
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    driver.reset();
    GameData::destroyInstance();
    engine::UserDefault::destroyInstance();
    EXPECT_EQ(data()->getTotalMoney(), 100);
    EXPECT_EQ(data()->getTotalExperience(), 6);
    EXPECT_EQ(data()->getNumberGasolineCar1(), 1);
}

}  // namespace
