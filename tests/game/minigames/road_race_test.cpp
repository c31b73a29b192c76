// The road race in the headless driver: speeds, the countdown, jumps, crashes and lives,
// pickups, the computer car, spawning near the finish, the back button, the finish and a
// race that replays the same from the same seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RaceFixture.h"
#include "gui/Common.h"
#include "gui/MySprite.h"
#include "progression/ChooseClose.h"
#include "engine/core/Director.h"
#include "engine/input/NotificationCenter.h"
#include "engine/testing/HeadlessDriver.h"

using namespace engine;

namespace {

class RoadRaceTest : public RaceFixture {};

// The obstacle list's order decides, not the order of `tags`: the result is the earliest entry
// carrying any of them, or null. The pointer is a plain one into the race's list, so use it at
// once or hold it in a WeakHandle across steps.
FKSprite* firstOfTags(RoadRace* race, std::initializer_list<int> tags) {
    for (const auto& o : race->getObstacles())
        for (int t : tags)
            if (o->getTag() == t) return o.get();
    return nullptr;
}

}  // namespace

// A tile takes 4 s divided by the car's factor, so car 4 at 1.6 needs 2.5 s. The spawn period
// falls by 5 frames a car, from 40 to 25.
TEST_F(RoadRaceTest, EachCarHasItsSpeedAndSpawnPeriods) {
    struct Case {
        int car;
        float jiasu, secondsPerTile;
        int period;
    };
    for (const Case& c : {Case{1, 1.f, 4.f, 40}, Case{2, 1.2f, 4.f / 1.2f, 35}, Case{3, 1.4f, 4.f / 1.4f, 30},
                          Case{4, 1.6f, 2.5f, 25}}) {
        SCOPED_TRACE(c.car);
        record()->setNumberCar(c.car);
        RoadRace* r = startRace();
        ASSERT_NE(r, nullptr);
        EXPECT_FLOAT_EQ(RoadRace::speedFactor(), c.jiasu);
        EXPECT_FLOAT_EQ(RoadRace::secondsPerTile(), c.secondsPerTile);
        // A road tile scrolls by in secondsPerTile.
        const float x0 = r->getRoadContainer()->getPositionX();
        driver->advance(c.secondsPerTile);
        // The road moves left, hence the minus. The 2 % leaves room for times that are no whole
        // number of frames, such as car 3's 4 / 1.4 = 2.857 s.
        EXPECT_NEAR(r->getRoadContainer()->getPositionX() - x0, -r->getTileWidth(), r->getTileWidth() * 0.02f);
        // Pickups come only on multiples of the period, the first barricade at ten periods.
        ASSERT_TRUE(stepUntil([&] { return firstOfTags(r, {kTagBox, kTagStone}) != nullptr; }));
        // Read in the frame the barricade is first seen, so the match is exact: 400 for car 1,
        // then 350, 300 and 250.
        EXPECT_EQ(r->getSpawnFrame(), 10 * c.period);
        // The old race has to be gone before the next case changes the car number and starts its
        // own; the step lets the replacement take place.
        Director::getInstance()->replaceScene(Scene::create());
        driver->step();
    }
}

TEST_F(RoadRaceTest, TapsDuringTheCountdownDoNothing) {
    run(RoadRace::createScene());
    driver->advance(1.f);  // the car has settled on the road
    const float y = carY();
    for (int i = 0; i < 3; ++i) {
        tapScreen();
        driver->advance(0.5f);
    }
    EXPECT_EQ(record()->getTwoJump(), 0);
    EXPECT_NEAR(carY(), y, 1.f);
    // The spawn counter stands still through the countdown, which is why the spawn frames in the
    // other tests count from the start of racing.
    EXPECT_EQ(race()->getSpawnFrame(), 0);
}

TEST_F(RoadRaceTest, TwoJumpsBeforeLandingAThirdIgnoredAndOneLandingSound) {
    RoadRace* r = startRace();
    ASSERT_NE(r, nullptr);
    const float ground = carY();
    tapScreen();
    EXPECT_EQ(record()->getTwoJump(), 1);
    driver->step(10);
    tapScreen();
    EXPECT_EQ(record()->getTwoJump(), 2);
    // Taken after the second jump. A third jump would push the speed up again; with the tap
    // ignored gravity alone acts, so the later reading must be lower.
    const float vy = r->getCarBody()->getVelocity().y;
    tapScreen();  // the third is ignored
    EXPECT_EQ(record()->getTwoJump(), 2);
    EXPECT_LT(r->getCarBody()->getVelocity().y, vy);
    EXPECT_GT(carY(), ground + 100.f);
    // Landing is what sets the jump count back to 0, and the tap at the end of the test shows that
    // this allows jumping again.
    ASSERT_TRUE(stepUntil([&] { return record()->getTwoJump() == 0; }, 200));
    driver->step(5);
    EXPECT_EQ(played("audio/Jump.wav"), 1);
    EXPECT_NEAR(carY(), ground, 6.f);
    tapScreen();
    EXPECT_EQ(record()->getTwoJump(), 1);
}

TEST_F(RoadRaceTest, WithOneLifeTheFirstBarricadeEndsTheRaceAsALoss) {
    // InformationThree is the number of lives the race starts with. Nobody taps here, so the car
    // drives straight into the first barricade.
    record()->setInformationThree(1);
    RoadRace* r = startRace();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(stepUntil([&] { return r->getResultsPanel() != nullptr; }));
    EXPECT_EQ(r->getLives(), 0);
    EXPECT_EQ(played("audio/CrashCar.wav"), 1);
    EXPECT_NE(driver->find("tankuang_1_2.png"), nullptr);
    EXPECT_NE(driver->find("tankuang_2_5_1.png"), nullptr);
    // The barricades leave the obstacle list when the race ends, the one that was hit included.
    EXPECT_EQ(firstOfTags(r, {kTagBox, kTagStone}), nullptr);
    // 200 lies outside the 0 to 100 of a race under way and marks one that has ended, here by a
    // crash well before the finish.
    EXPECT_FLOAT_EQ(RoadRace::progress(), 200.f);
    EXPECT_FALSE(record()->getButtonTouch());
}

TEST_F(RoadRaceTest, ACrashWithTwoLivesBreaksIconTwoPausesAndLetsTheComputerGainJustUnder500) {
    record()->setInformationThree(2);
    RoadRace* r = startRace();
    ASSERT_NE(r, nullptr);
    float before = 0.f;
    ASSERT_TRUE(stepUntil([&] {
        // Written at every check, before the lives are compared, so it ends as the computer car's
        // position in the frame that shows the lost life, ahead of the push.
        before = r->getComputerHolder()->getPositionX();
        return r->getLives() < 2;
    }));
    EXPECT_EQ(r->getLives(), 1);
    EXPECT_TRUE(RoadRace::spawningBlocked());
    const float road = r->getRoadContainer()->getPositionX();
    // The two advances bracket the pause: at 0.9 s the road still stands, and at 1.1 s the push
    // has been made and spawning is open again.
    driver->advance(0.9f);
    EXPECT_NEAR(r->getRoadContainer()->getPositionX(), road, 15.f);  // paused from the next frame
    driver->advance(0.2f);
    // The push, less the drift of the frames raced since.
    EXPECT_NEAR(r->getComputerHolder()->getPositionX() - before, 499.99997f, 3.f);
    EXPECT_FALSE(RoadRace::spawningBlocked());
    driver->step(5);
    EXPECT_LT(r->getRoadContainer()->getPositionX(), road - 5.f);  // racing again
    EXPECT_EQ(r->getResultsPanel(), nullptr);
}

TEST_F(RoadRaceTest, TheStartAndCrashesNeverTakeAServiceCounterBelowZero) {
    record()->setInformationThree(3);
    record()->setNumberRepairCar1(1);
    record()->setNumberClean1(2);  // the start takes one
    record()->setNumberGasolineCar1(0);
    RoadRace* r = startRace();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(record()->getNumberClean1(), 1);
    EXPECT_EQ(record()->getNumberGasolineCar1(), 0);
    // Two crashes against a repair count of 1: the first brings it to 0 and the second must leave
    // it there. The fuel, 0 from the outset, is likewise not lowered by the start.
    ASSERT_TRUE(stepUntil([&] { return r->getLives() == 1; }, 5000));
    EXPECT_EQ(record()->getNumberRepairCar1(), 0);
    EXPECT_EQ(record()->getNumberClean1(), 0);
}

TEST_F(RoadRaceTest, AnAirPickupIsTakenOnlyByAJump) {
    RoadRace* r = startRace();
    ASSERT_NE(r, nullptr);
    // The first two terms add up to the height of a pickup lying on the road; the 200 lifts it out
    // of reach of a car that is driving.
    const float airY = perVec2(0.f, 0.08f).y + perVec2(1.f, 0.125f).y + 200.f;
    auto airCoin = [&] {
        r->addFKSprite(kTagCoin);
        FKSprite* coin = r->getObstacles().back().get();
        coin->setPositionY(airY);
        // The race removes the coin both when it is taken and when it is missed. The weak handle
        // turns empty in either case, so the money tells the two apart.
        return WeakHandle<FKSprite>(coin);
    };
    // Driving under it takes nothing.
    WeakHandle<FKSprite> first = airCoin();
    ASSERT_TRUE(stepUntil([&] { return !first; }, 400));
    EXPECT_EQ(record()->getPresentMoney(), 0);
    // A jump into it takes it.
    WeakHandle<FKSprite> second = airCoin();
    // The jump has to begin before the coin arrives, so that the car is in the air when they meet;
    // tapping at 560 gives it that time.
    ASSERT_TRUE(stepUntil([&] { return second->getPositionX() < 560.f; }, 400));
    tapScreen();
    ASSERT_TRUE(stepUntil([&] { return !second; }, 400));
    EXPECT_EQ(record()->getPresentMoney(), 10);
    EXPECT_GE(played("audio/coin_exp.wav"), 1);
}

TEST_F(RoadRaceTest, TheComputerCarSmashesPickupsAheadOfThePlayerAndHopsBarricades) {
    // The player does not jump in this test and may hit barricades; five lives keep such hits from
    // ending the race early.
    record()->setInformationThree(5);
    RoadRace* r = startRace();
    ASSERT_NE(r, nullptr);
    r->getComputerHolder()->setPositionX(300.f);  // well ahead of the player
    r->addFKSprite(kTagExperience);
    WeakHandle<FKSprite> pickup(r->getObstacles().back().get());
    pickup->setPositionY(perVec2(0.f, 0.08f).y + perVec2(1.f, 0.125f).y);  // on the road
    ASSERT_TRUE(stepUntil([&] { return !pickup; }, 400));
    // The pickup is gone and the player's experience is still 0, so it was not the player who
    // collected it.
    EXPECT_EQ(record()->getPresentExperience(), 0);  // the computer car took it

    r->addBarricades(kTagBox);
    WeakHandle<FKSprite> box(r->getObstacles().back().get());
    const float y0 = r->getComputerHolder()->getPositionY();
    float highest = y0;
    const int lives = r->getLives();
    ASSERT_TRUE(stepUntil([&] {
        // The peak is gathered inside the condition because that runs on each frame; a look after
        // the loop could find the car back down. The hop must rise more than 10 and at most 21.
        highest = std::max(highest, r->getComputerHolder()->getPositionY());
        return !box || box->getPositionX() < 500.f;
    }, 600));
    EXPECT_GT(highest, y0 + 10.f);
    EXPECT_LE(highest, y0 + 21.f);
    EXPECT_GE(r->getLives(), lives - 1);  // only the player's own hit may cost a life
}

TEST_F(RoadRaceTest, NearTheFinishNoPickupsOrBarricadesAppearButSceneryStillDoes) {
    RoadRace* r = startRace();
    ASSERT_NE(r, nullptr);
    // Without this the scroll action would go on moving the road and override the position set
    // next, one unit past sixteen tiles.
    r->getRoadContainer()->stopAllActions();
    r->getRoadContainer()->setPositionX(-16.f * r->getTileWidth() - 1.f);
    // No frame is stepped between these counts and the checks, so only the three direct calls can
    // change them.
    const size_t obstacles = r->getObstacles().size(), scenery = r->getProspects().size();
    r->addFKSprite(kTagCoin);
    r->addBarricades(kTagStone);
    r->addProspects(2);
    EXPECT_EQ(r->getObstacles().size(), obstacles);
    EXPECT_EQ(r->getProspects().size(), scenery + 1);
}

TEST_F(RoadRaceTest, TheBackButtonCreditsWhatWasPickedUpAndLeavesForTheLevelSelection) {
    RoadRace* r = startRace();
    ASSERT_NE(r, nullptr);
    r->updateMoney();
    r->updateMoney();
    r->updateLVNum();
    // Read after the pickups, so the 20 and 5 checked below are what the back button itself pays
    // in: two coins at 10 and one experience pickup at 5.
    const int money = record()->getTotalMoney(), experience = record()->getTotalExperience();
    ASSERT_TRUE(driver->tapNode(driver->find("maitan_fanhui.png")));
    EXPECT_EQ(record()->getTotalMoney(), money + 20);
    EXPECT_EQ(record()->getTotalExperience(), experience + 5);
    EXPECT_EQ(record()->getPresentMoney(), 20);  // not reset
    // The tap only asks for the level selection; the scene changes during this step.
    driver->step();
    EXPECT_NE(layer<ChooseClose>(), nullptr);
}

// The back button asks for the next scene, which comes at the end of the next frame; the
// race's own end in that frame (here its finish) must not pay the run a second time nor
// shut the input gate the level selection has opened.
TEST_F(RoadRaceTest, TheBackButtonInTheRacesLastFrameLeavesOnceAndTheLevelSelectionTakesInput) {
    RoadRace* r = startRace();
    ASSERT_NE(r, nullptr);
    r->updateMoney();
    const int money = record()->getTotalMoney();
    r->getRoadContainer()->stopAllActions();
    r->getRoadContainer()->setPositionX(-1.2f * r->finishDistance());  // the finish, next frame
    // The centre is looked up first, and a single step follows the press and release, so the tap
    // and the finish fall in the same frame. Paying twice would add 20 or more instead of 10.
    const Vec2 back = HeadlessDriver::centerOf(driver->find("maitan_fanhui.png"));
    driver->press(back);
    driver->release(back);
    driver->step();
    ASSERT_NE(layer<ChooseClose>(), nullptr);
    EXPECT_EQ(record()->getTotalMoney(), money + 10) << "the run is paid once";
    EXPECT_TRUE(record()->getButtonTouch()) << "the level selection takes input";
}

TEST_F(RoadRaceTest, TheFinishIsHandledEvenWhenOneFrameCarriesTheProgressFarPastIt) {
    struct Case {
        float computerX;
        bool win;
    };
    // The computer car's holder position decides the result: at -50 it is behind and the player
    // wins, at 40 it is ahead and the player loses.
    for (const Case& c : {Case{-50.f, true}, Case{40.f, false}}) {
        SCOPED_TRACE(c.win);
        RoadRace* r = startRace();
        ASSERT_NE(r, nullptr);
        r->getComputerHolder()->setPositionX(c.computerX);
        r->getRoadContainer()->stopAllActions();
        r->getRoadContainer()->setPositionX(-1.2f * r->finishDistance());  // 120 %, past 108
        driver->step();
        ASSERT_NE(r->getResultsPanel(), nullptr);
        EXPECT_GE(RoadRace::progress(), 200.f);
        EXPECT_NE(driver->find(c.win ? "tankuang_1_3.png" : "tankuang_1_2.png"), nullptr);
        if (!c.win) {
            EXPECT_NE(driver->find("tankuang_2_12.png"), nullptr);
        }
        // The road still stands past the finish in these frames, so a finish that was handled
        // again would put up a second panel.
        driver->step(3);
        EXPECT_EQ(driver->findAll("tankuang_1_4.png").size(), 1u);  // handled once
        Director::getInstance()->replaceScene(Scene::create());
        driver->step();
    }
}

TEST_F(RoadRaceTest, ReturningToTheForegroundRebuildsTheCarAndKeepsTheRace) {
    record()->setInformationThree(3);
    RoadRace* r = startRace();
    ASSERT_NE(r, nullptr);
    r->updateMoney();
    WeakHandle<Node> oldHolder(r->getCarHolder());
    NotificationCenter::getInstance()->postNotification("resumeClip");
    // The old car goes at once but the new one is built in a later frame, so code running in
    // between must cope with a null holder.
    EXPECT_EQ(r->getCarHolder(), nullptr);
    driver->step(2);
    ASSERT_NE(r->getCarHolder(), nullptr);
    EXPECT_FALSE(oldHolder);  // removed, and the new one is another node
    ASSERT_NE(r->getCarBody(), nullptr);
    EXPECT_EQ(r->getLives(), 3);
    EXPECT_EQ(record()->getPresentMoney(), 10);
    // Shows that the rebuilt car is wired to the input and the jump count, not just present.
    tapScreen();
    EXPECT_EQ(record()->getTwoJump(), 1);
}

namespace {
// What two runs are compared by: the events in the order they happened, and the record's totals at
// the end.
struct RaceLog {
    std::vector<std::string> events;
    int money = 0, experience = 0, clean = 0, repair = 0;
};

// A scripted race from a fresh record of three lives: taps at fixed frames, every spawn and
// every life lost written down.
RaceLog scriptedRace(HeadlessDriver& driver, uint64_t seed) {
    GameData* data = GameData::getInstance();
    // The record outlives the scene, so what one run leaves would carry over into the next. Each
    // total that is compared is therefore set here.
    data->setInformationThree(3);
    data->setTotalMoney(200);
    data->setTotalExperience(0);
    data->setNumberClean1(5);
    data->setNumberRepairCar1(5);
    data->setNumberGasolineCar1(5);
    // Nothing of an earlier scene may draw from the generator once it is seeded.
    Director::getInstance()->replaceScene(Scene::create());
    driver.step(2);
    // Seeded right before the race is created, so that whatever the race draws, from its creation
    // on, starts at the same point in the sequence.
    random::seed(seed);
    Director::getInstance()->replaceScene(RoadRace::createScene());
    driver.step();
    RoadRace* r = nullptr;
    for (Node* child : Director::getInstance()->getRunningScene()->getChildren())
        if ((r = dynamic_cast<RoadRace*>(child))) break;
    RaceLog log;
    // Holding references keeps removed obstacles alive. Otherwise a new obstacle could be given a
    // freed one's address, count as already seen and go missing from the log.
    std::vector<RefPtr<FKSprite>> seen;
    int lives = r->getLives();
    // At most 2400 frames, in case the race does not end; the last event then reads "running"
    // instead of "over".
    for (int f = 0; f < 60 * 40 && !r->getResultsPanel(); ++f) {
        // Taps at frames 50, 147, 244 and so on. The earliest fall in the countdown and do
        // nothing; the later ones make the car jump.
        if (f % 97 == 50) driver.tap(Vec2(640.f, 300.f));
        driver.step();
        for (const auto& o : r->getObstacles()) {
            if (std::find(seen.begin(), seen.end(), o) != seen.end()) continue;
            seen.push_back(o);
            log.events.push_back("f" + std::to_string(r->getSpawnFrame()) + " tag" + std::to_string(o->getTag()) +
                                 " y" + std::to_string(static_cast<int>(o->getPositionY())));
        }
        if (r->getLives() != lives) {
            lives = r->getLives();
            log.events.push_back("crash at " + std::to_string(r->getSpawnFrame()));
        }
    }
    log.events.push_back(r->getResultsPanel() ? "over" : "running");
    log.money = data->getTotalMoney();
    log.experience = data->getTotalExperience();
    log.clean = data->getNumberClean1();
    log.repair = data->getNumberRepairCar1();
    return log;
}
}  // namespace

TEST_F(RoadRaceTest, TheSameSeedGivesTheSameSpawnsCollisionsAndRecord) {
    // Gives the director a running scene, since scriptedRace only replaces one.
    run(Scene::create());
    const RaceLog a = scriptedRace(*driver, 42);
    const RaceLog b = scriptedRace(*driver, 42);
    // Two empty logs would also be equal, so the run must first have produced something worth
    // comparing.
    ASSERT_GT(a.events.size(), 10u);
    EXPECT_EQ(a.events, b.events);
    EXPECT_EQ(a.money, b.money);
    EXPECT_EQ(a.experience, b.experience);
    EXPECT_EQ(a.clean, b.clean);
    EXPECT_EQ(a.repair, b.repair);
    // The counterpart: were the seed ignored and the spawns fixed, the comparisons above would
    // pass as well. A different seed must change the events.
    const RaceLog c = scriptedRace(*driver, 43);
    EXPECT_NE(a.events, c.events);
}
