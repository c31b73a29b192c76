// The lane run as a scene in the headless driver over the baked set: building and the
// start at GO, the fuel and the clock, the five objects, the lanes, the end and the
// results' count-up, the back button and the car rebuilt after the app returns.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "LaneRunFixture.h"
#include "engine/input/EventDispatcher.h"
#include "engine/gfx/LabelAtlas.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/gfx/ProgressTimer.h"
#include "engine/input/NotificationCenter.h"
#include "engine/physics/PhysicsWorld.h"
#include "gui/MySprite.h"
#include "gui/MySpritel.h"
#include "minigames/RunExit.h"

using namespace engine;

namespace {

// The first node below `root` (drawing order) whose sprite was made from `resource`.
template <typename T = Sprite>
T* findSprite(Node* root, const std::string& resource) {
    // The subtree is gathered first and then searched, so with several matches the one drawn
    // earliest wins. T is a filter as well: a sprite with the right picture but another type is
    // passed over. Null comes back when nothing matches.
    std::vector<Node*> all;
    Node::collectInDrawingOrder(root, all);
    for (Node* n : all)
        if (auto* s = dynamic_cast<T*>(n); s && s->getResourceName() == resource) return s;
    return nullptr;
}

// Lanes are 128 points apart and a lane's height is 360 + 128 x lane - 250, so lane 2 gives 360 +
// 256 - 250 = 366.
constexpr float kHolderY = 366.f;  // lane 2

}  // namespace

TEST_F(LaneRunTest, BuildsTheFieldAndStartsAtGoWithOneServiceUnitOffEachCounterAboveZero) {
    GameData* data = GameData::getInstance();
    // Both values are set before build(), because building the scene is what uses up the video
    // entry. The fuel counter is put to 0 to contrast with the other two, which go from 5 to 4.
    data->setGameShiPing(true);
    data->setNumberGasolineCar1(0);
    build();
    EXPECT_FALSE(data->getGameShiPing()) << "an entry paid for by a video is used up";
    EXPECT_FALSE(game->isRunning());
    EXPECT_EQ(game->getLane(), 2);
    EXPECT_EQ(game->getTimeLeft(), 30);
    EXPECT_FLOAT_EQ(game->getFuel(), 100.f);
    EXPECT_FLOAT_EQ(game->getScrollTime(), 0.35f);
    ASSERT_NE(game->getCarHolder(), nullptr);
    EXPECT_EQ(game->getCarHolder()->getPosition(), Vec2(192.f, kHolderY));
    EXPECT_EQ(game->getCar()->getTag(), -1);
    // The gauge is reached through its box: the sprite is found by its picture, and the timer is
    // its child with tag 111.
    auto* gauge = dynamic_cast<ProgressTimer*>(findSprite(game->getField(), "changjingsi_5_1.png")->getChildByTag(111));
    ASSERT_NE(gauge, nullptr);
    EXPECT_FLOAT_EQ(gauge->getPercentage(), 100.f);
    EXPECT_EQ(tiles().size(), 2u);
    EXPECT_FALSE(game->getObjects().empty()) << "tile 1 carries objects, tile 0 none";
    for (Sprite* o : game->getObjects()) EXPECT_EQ(o->getParent(), tiles()[1]);
    EXPECT_EQ(game->getGrassCount(), 2);

    // The tyres turn already; the field stands still through the countdown.
    Node* tyre = findSprite(game->getCar(), "tire_1_1.png");
    ASSERT_NE(tyre, nullptr);
    const float turned = tyre->getRotation();
    driver->advance(0.3f);
    EXPECT_NE(tyre->getRotation(), turned);
    // Together with the 0.3 s above this makes 3.5 s. The 0.6 s further down brings it to 4.1 s,
    // so GO has to fall between the two.
    driver->advance(3.2f);
    EXPECT_FALSE(game->isRunning()) << "3.5 s after building the countdown is still on";
    EXPECT_EQ(game->getWorld()->getPositionX(), 0.f);
    EXPECT_EQ(count("audio/Common_countdown.wav"), 2);
    EXPECT_EQ(count("audio/Common_countdown_go.wav"), 1);

    driver->advance(0.6f);
    ASSERT_TRUE(game->isRunning());
    EXPECT_EQ(count("audio/competitionStart.wav"), 1);
    EXPECT_EQ(data->getNumberClean1(), 4);
    EXPECT_EQ(data->getNumberRepairCar1(), 4);
    EXPECT_EQ(data->getNumberGasolineCar1(), 0) << "a counter at 0 stays there";
}

// The update is called by hand and the driver stands still, so neither the countdown nor the clock
// plays a part. Each call takes 0.05 off: 1999 calls leave 100 - 99.95 = 0.05, and the 2000th
// empties the tank.
TEST_F(LaneRunTest, FuelAloneLastsTwoThousandFramesAndItsEndStopsTheRun) {
    build();
    for (int frame = 1; frame < 2000; ++frame) game->updaProgressTimer(1.f / 60.f);
    EXPECT_NEAR(game->getFuel(), 0.05f, 1e-6f);
    // removeEnemy is called after the fuel has changed to let the run look for its end. With 0.05
    // left it goes on; the same call with an empty tank ends it.
    game->removeEnemy(0.032f);
    EXPECT_FALSE(game->isOver());
    game->updaProgressTimer(1.f / 60.f);
    EXPECT_FLOAT_EQ(game->getFuel(), 0.f);
    game->removeEnemy(0.032f);
    EXPECT_TRUE(game->isOver());
}

// Thirty seconds at 60 frames are 1800 frames, which burn 1800 x 0.05 = 90 of the 100 units of
// fuel. The clock therefore runs out first, with about 10 left in the tank.
TEST_F(LaneRunTest, AtSixtyFramesASecondTheClockEndsTheRunBeforeTheFuel) {
    start();
    // With a contact mask of 0 the world reports no contacts for the car, so no clock, can or
    // cactus can change the time or the fuel being measured.
    game->getCar()->getPhysicsBody()->setContactTestBitmask(0);  // no objects: the clock alone
    const int money = GameData::getInstance()->getTotalMoney();
    driver->advance(29.5f);
    EXPECT_FALSE(game->isOver());
    EXPECT_EQ(game->getTimeLeft(), 1);
    EXPECT_EQ(count("audio/click_12_1.wav"), 5) << "one tick each at 5, 4, 3, 2 and 1 s left";
    // This brings the time since GO to 30.1 s, just past the last second.
    driver->advance(0.6f);
    ASSERT_TRUE(game->isOver());
    EXPECT_EQ(game->getTimeLeft(), 0);
    EXPECT_NEAR(game->getFuel(), 10.f, 0.2f) << "1800 frames of 0.05 %";
    EXPECT_GE(GameData::getInstance()->getTotalMoney(), money);
    EXPECT_FALSE(game->isRunning());
    EXPECT_FALSE(game->isTouchEnabled());
    const float x = game->getWorld()->getPositionX();
    driver->advance(1.f);
    EXPECT_EQ(game->getWorld()->getPositionX(), x) << "the scroll stops";
}

// The new time is the time left plus 3, cut off at 30. After 1 tick 29 + 3 = 32 becomes 30, after
// 3 ticks 27 + 3 is exactly 30, and after 4 ticks 26 + 3 = 29 stays below the limit.
TEST_F(LaneRunTest, AClockAddsThreeSecondsUpToThirty) {
    struct Case {
        int ticks;  // seconds gone before the clock is collected
        int after;
    };
    for (Case c : {Case{1, 30}, Case{2, 30}, Case{3, 30}, Case{4, 29}, Case{10, 23}}) {
        SCOPED_TRACE(c.ticks);
        build();
        // The seconds are taken off by direct calls. The run is still in its countdown, so no tick
        // of its own mixes in.
        for (int i = 0; i < c.ticks; ++i) game->upTime(1.f);
        Sprite* clock = place(GameTwo::Clock);
        ASSERT_NE(clock, nullptr);
        EXPECT_TRUE(touch(clock)) << "the contact always proceeds";
        EXPECT_EQ(game->getTimeLeft(), 30 - c.ticks) << "the seconds count when the clock reaches its box";
        // The seconds are credited when the collected clock arrives at its box, so time must pass
        // before the new value can be read.
        driver->advance(0.7f);
        EXPECT_EQ(game->getTimeLeft(), c.after);
        auto* label = dynamic_cast<LabelAtlas*>(findSprite(game->getField(), "dd_1_1.png")->getChildren().front());
        EXPECT_EQ(label->getString(), std::to_string(c.after));
        // The old driver is destroyed before the new one is made. A plain assignment of
        // make_unique would build the second while the first still existed.
        driver.reset();
        driver = std::make_unique<HeadlessDriver>();
    }
}

// 100 updates burn 5, and 95 + 20 is cut off at 100. Another 1000 burn 50, and 50 + 20 = 70 shows
// the full amount of a can. The exact comparisons hold because the frames driven in between belong
// to the countdown and burn nothing.
TEST_F(LaneRunTest, AFuelCanFillsTheGaugeByTwentyUpToFull) {
    build();
    for (int i = 0; i < 100; ++i) game->updaProgressTimer(1.f / 60.f);
    ASSERT_FLOAT_EQ(game->getFuel(), 95.f);
    touch(place(GameTwo::FuelCan));
    // Like the clock's seconds, the fuel is read after the collected can has had time to reach its
    // gauge.
    driver->advance(0.7f);
    EXPECT_FLOAT_EQ(game->getFuel(), 100.f);
    for (int i = 0; i < 1000; ++i) game->updaProgressTimer(1.f / 60.f);
    touch(place(GameTwo::FuelCan));
    driver->advance(0.7f);
    EXPECT_FLOAT_EQ(game->getFuel(), 70.f);
    auto* gauge = dynamic_cast<ProgressTimer*>(findSprite(game->getField(), "changjingsi_5_1.png")->getChildByTag(111));
    EXPECT_FLOAT_EQ(gauge->getPercentage(), 70.f);
}

// Two coins at 10 and one experience at 5 make 20 and 5. No frame is driven between the contacts
// and the checks, so the totals must change inside the contact handler, unlike those of clocks and
// fuel cans.
TEST_F(LaneRunTest, CoinsAndExperienceCountAtTheContactAndRiseAsLabels) {
    build();
    touch(place(GameTwo::Coin));
    touch(place(GameTwo::Coin));
    touch(place(GameTwo::Experience));
    EXPECT_EQ(game->getRunCoins(), 20);
    EXPECT_EQ(game->getRunExperience(), 5);
    EXPECT_EQ(count("audio/coin_exp.wav"), 3);
    auto* coinLabel = dynamic_cast<LabelAtlas*>(findSprite(game->getField(), "dd_3_2.png")->getChildren().front());
    EXPECT_EQ(coinLabel->getString(), "20");
    int plusTen = 0;
    // Just the direct children of the field are looked at. The totals' labels hang below their
    // boxes and so are not mistaken for the rising ones.
    for (Node* n : game->getField()->getChildren())
        if (auto* l = dynamic_cast<LabelAtlas*>(n)) plusTen += l->getString() == ".10";
    EXPECT_EQ(plusTen, 2) << "the map draws the full stop as the plus sign";
    // By now the rising labels must have removed themselves; the loop below accepts no label
    // directly on the field.
    driver->advance(1.2f);
    for (Node* n : game->getField()->getChildren()) EXPECT_EQ(dynamic_cast<LabelAtlas*>(n), nullptr);
}

TEST_F(LaneRunTest, ObjectsBurstAndLeaveTheListOnceAndGiveOnePrize) {
    build();
    Sprite* coin = place(GameTwo::Coin);
    // The weak handle doesn't keep the coin alive, so it turns null once the burst has removed the
    // sprite.
    WeakHandle<Sprite> handle(coin);
    touch(coin);
    // The body goes at the contact itself, before the burst is over, so one object can't be
    // collected twice.
    EXPECT_EQ(coin->getPhysicsBody(), nullptr) << "a bursting object touches nothing more";
    // The burst takes 3 x 0.05 + 0.01 = 0.16 s, well inside this time.
    driver->advance(0.3f);
    EXPECT_EQ(handle.get(), nullptr) << "three frames of 0.05 s, then 0.01 s";
    // The coin is gone by now, so its old address is merely compared and must not be followed.
    for (Sprite* o : game->getObjects()) EXPECT_NE(o, coin);
    EXPECT_EQ(game->getRunCoins(), 10);
}

// The scroll time is the seconds the world takes for one stretch, so a larger value means a slower
// run. A cactus adds 0.15, up to 0.60, and each later second takes 0.05 off again until the value
// lies below the normal 0.35.
TEST_F(LaneRunTest, CactiSlowTheScrollToAtMostSixTenthsAndItRecoversBySecondsUntilBelowNormal) {
    start();
    // This stops the contacts reported by the world. touch() calls the handler directly and still
    // works, so the three cacti below are the ones that count.
    game->getCar()->getPhysicsBody()->setContactTestBitmask(0);  // only the cacti below
    // One full second after GO has passed, which is one speed-up: 0.35 - 0.05 = 0.30. The extra
    // tenth keeps the reading clear of the moment of the change.
    driver->advance(1.1f);
    ASSERT_FLOAT_EQ(game->getScrollTime(), 0.30f);
    ASSERT_EQ(game->getSpeedTicks(), 1);
    // The run has been burning fuel since GO, so the loss is measured from this reading and not
    // from 100. Three cacti cost 20 each.
    const float fuel = game->getFuel();
    touch(place(GameTwo::Cactus));
    EXPECT_FLOAT_EQ(game->getScrollTime(), 0.45f);
    touch(place(GameTwo::Cactus));
    EXPECT_FLOAT_EQ(game->getScrollTime(), 0.60f);
    touch(place(GameTwo::Cactus));
    EXPECT_FLOAT_EQ(game->getScrollTime(), 0.60f) << "a third cactus leaves it at the slowest";
    EXPECT_NEAR(game->getFuel(), fuel - 60.f, 0.01f);
    EXPECT_EQ(game->getRunExperience(), 15);
    EXPECT_EQ(count("audio/xianrenzhang.wav"), 3);

    // The world now moves 204.1 points in 0.6 s.
    const float x0 = game->getWorld()->getPositionX();
    // 0.6 s are 36 frames, so 18 frames cover half the stretch, about 102 points to the left. The
    // tolerance allows for where in its move the world was caught.
    driver->step(18);
    EXPECT_NEAR(game->getWorld()->getPositionX() - x0, -204.1f * 18.f / 36.f, 6.f);

    // Six steps of 0.05 lead from 0.60 to 0.30. The seventh second changes nothing, since the
    // value already lies below the normal 0.35.
    for (float expected : {0.55f, 0.50f, 0.45f, 0.40f, 0.35f, 0.30f, 0.30f}) {
        driver->advance(1.f);
        EXPECT_FLOAT_EQ(game->getScrollTime(), expected);
    }
    // The 7 matches the one speed-up before the cacti and the six that brought 0.60 down to 0.30,
    // which makes -2000 - 70 = -2070.
    EXPECT_FLOAT_EQ(Director::getInstance()->getRunningScene()->getPhysicsWorld()->getGravity().y, -2000.f - 10.f * 7.f)
        << "the world's gravity follows the last speed-up";
}

// A swipe of 90 points does nothing and one of 101 changes the lane. 250 or 450 points pass that
// distance more than once in a single touch and still move the car one lane.
TEST_F(LaneRunTest, ASwipeChangesOneLaneAtMostAndTheLimitsHold) {
    start();
    struct Swipe {
        float dy;
        int lane;  // after the swipe
    };
    // From lane 2: long swipes change one lane only; short ones none; the limits hold.
    for (Swipe s : {Swipe{250, 3}, Swipe{150, 3}, Swipe{-450, 2}, Swipe{-90, 2}, Swipe{-101, 1}, Swipe{-300, 0},
                    Swipe{-300, 0}, Swipe{101, 1}}) {
        SCOPED_TRACE(s.dy);
        // The drag is centred on the middle of the screen, so 250 runs from y 235 to 485 and a
        // negative value runs downwards. Its ten moves give a long swipe several chances to change
        // lanes, which it must not take.
        driver->drag(Vec2(640, 360 - s.dy / 2), Vec2(640, 360 + s.dy / 2), 10);
        // The car needs a moment to slide over. Without this wait its height would be read between
        // two lanes.
        driver->advance(0.15f);
        EXPECT_EQ(game->getLane(), s.lane);
        EXPECT_NEAR(game->getCarHolder()->getPositionY(), kHolderY + 128.f * float(s.lane - 2), 0.01f);
    }
}

// A swipe adds up the moves of its own touch. A touch that begins in the tenth of a second
// after a return to the foreground (the run blocked) is measured by its moves, not from where
// an earlier touch began: 6 points change nothing. A lane button pressed by a second finger
// in the middle of a swipe starts the swipe's count again.
TEST_F(LaneRunTest, ASwipeCountsOnlyTheMovesOfItsTouchSinceTheLastLaneChange) {
    start();
    EventDispatcher* touches = Director::getInstance()->getEventDispatcher();
    driver->tap(Vec2(640, 100));  // an earlier touch, far below
    driver->advance(0.2f);
    NotificationCenter::getInstance()->postNotification("resumeClip");
    ASSERT_TRUE(game->isBlocked());
    // This touch begins while the run is blocked. The finger stays down through the next 0.2 s, so
    // its first move arrives after the block has ended.
    driver->press(Vec2(640, 500));
    driver->advance(0.2f);
    ASSERT_FALSE(game->isBlocked());
    // Measured from the earlier tap at y 100 this would be 406 points and would change the lane;
    // measured within its own touch it is 6.
    driver->move(Vec2(640, 506));
    driver->advance(0.15f);
    driver->release(Vec2(640, 506));
    EXPECT_EQ(game->getLane(), 2) << "a move of 6 points";

    auto* down = findSprite<MySpritel>(game->getField(), "changjingsi_4_2.png");
    ASSERT_NE(down, nullptr);
    driver->press(Vec2(640, 300));
    driver->move(Vec2(640, 390));  // 90 points up: no change yet
    driver->step(1);
    const Vec2 button = HeadlessDriver::centerOf(down);
    // Finger 1 is sent straight to the dispatcher, because the driver's own finger is still
    // holding the swipe.
    touches->handleTouchesBegin({1}, {button});
    driver->step(1);
    touches->handleTouchesEnd({1}, {button});
    driver->advance(0.15f);
    ASSERT_EQ(game->getLane(), 1) << "the button";
    // The finger is now 110 points above its press, enough for a lane change if the count had run
    // on. The button's lane change set it back to zero, so just 20 points count and the car stays
    // in lane 1.
    driver->move(Vec2(640, 410));  // 20 more: 110 since the press, 20 since the button
    driver->advance(0.15f);
    driver->release(Vec2(640, 410));
    EXPECT_EQ(game->getLane(), 1);
}

// The buttons move the same lane number as the swipes, within 0 to 3. At a limit a press still
// makes its click but leaves the lane alone.
TEST_F(LaneRunTest, TheLaneButtonsWorkFromGoAndStopAtTheLimits) {
    build();
    auto* up = findSprite<MySpritel>(game->getField(), "changjingsi_4_1.png");
    auto* down = findSprite<MySpritel>(game->getField(), "changjingsi_4_2.png");
    ASSERT_TRUE(up && down);
    driver->tapNode(up);
    EXPECT_EQ(game->getLane(), 2) << "not before GO";
    for (int i = 0; i < 300 && !game->isRunning(); ++i) driver->step(1);
    // The count is taken after the early press above, so that the check below covers the three
    // presses of the loop whatever happened before GO.
    const int clicks = count("audio/addCoin.wav");
    for (int lane : {3, 3, 3}) {
        driver->tapNode(up);
        driver->advance(0.12f);
        EXPECT_EQ(game->getLane(), lane);
    }
    EXPECT_EQ(count("audio/addCoin.wav"), clicks + 3) << "each press clicks";
    for (int lane : {2, 1, 0, 0}) {
        driver->tapNode(down);
        driver->advance(0.12f);
        EXPECT_EQ(game->getLane(), lane);
    }
    // Lane 0 lies two lanes below lane 2: 366 - 256 = 110.
    EXPECT_NEAR(game->getCarHolder()->getPositionY(), kHolderY - 256.f, 0.01f);

    // Two presses while the first move is still under way: the moves add up.
    up->activate();
    driver->step(2);
    up->activate();
    driver->advance(0.2f);
    EXPECT_EQ(game->getLane(), 2);
    EXPECT_NEAR(game->getCarHolder()->getPositionY(), kHolderY, 0.01f);
}

// The field is laid out by direct calls without scrolling, so nothing is collected or dropped and
// the whole sequence can be checked. Neighbours in the list are compared, which also covers two
// objects with an empty slot between them.
TEST_F(LaneRunTest, TwoObjectsPlacedOneAfterTheOtherAreNeverInTheSameLane) {
    build();
    // Tile 1 got its objects in build(). These calls add tiles 2 to 59, which makes 59 tiles or
    // 472 slots, and with one slot in eleven left empty about 429 objects are to be expected.
    for (int i = 2; i < 60; ++i) game->moveBj(i);
    std::vector<Sprite*> objects = game->getObjects();
    ASSERT_GT(objects.size(), 400u);
    std::map<int, int> kinds;
    std::set<int> lanes;
    for (size_t i = 0; i < objects.size(); ++i) {
        const int lane = laneOf(objects[i]);
        lanes.insert(lane);
        ++kinds[objects[i]->getTag()];
        if (i > 0) {
            ASSERT_NE(lane, laneOf(objects[i - 1])) << "objects " << i - 1 << " and " << i;
        }
        // Slots are an eighth of a tile apart, with at most 5 points of jitter.
        const float offset = std::fmod(objects[i]->getPositionX() - 1280.f + 160.f, 160.f);
        EXPECT_TRUE(offset <= 5.f || offset >= 155.f) << offset;
    }
    EXPECT_EQ(lanes, (std::set<int>{0, 1, 2, 3}));
    // 59 tiles of 8 slots: coins 4/11, experience 3/11 + 1/22, clocks 1/22, fuel and cacti 1/11.
    const double slots = 59 * 8;
    // The tolerances leave room for chance: 0.06 of 472 slots is about 28 objects. The expected
    // shares, with the empty slots, add up to one.
    EXPECT_NEAR(kinds[GameTwo::Coin] / slots, 4.0 / 11, 0.06);
    // The extra 1/22 comes from clock slots: one slot in eleven is drawn for a clock, and half of
    // those turn into experience.
    EXPECT_NEAR(kinds[GameTwo::Experience] / slots, 3.0 / 11 + 1.0 / 22, 0.06);
    EXPECT_NEAR(kinds[GameTwo::Clock] / slots, 1.0 / 22, 0.03);
    EXPECT_NEAR(kinds[GameTwo::FuelCan] / slots, 1.0 / 11, 0.04);
    EXPECT_NEAR(kinds[GameTwo::Cactus] / slots, 1.0 / 11, 0.04);
    EXPECT_NEAR(1 - objects.size() / slots, 1.0 / 11, 0.04) << "empty slots";
}

TEST_F(LaneRunTest, TheRunKeepsTilesAheadAndDropsWhatHasScrolledPast) {
    start();
    game->getCar()->getPhysicsBody()->setContactTestBitmask(0);  // no cactus slows it down
    driver->advance(12.f);
    const float worldX = game->getWorld()->getPositionX();
    EXPECT_LT(worldX, -6000.f);
    // A tile always stands ahead of the screen's right edge.
    EXPECT_GT(tiles().back()->convertToWorldSpace(Vec2::ZERO).x, 1280.f);
    for (Sprite* o : game->getObjects())
        EXPECT_GT(o->getParent()->convertToWorldSpace(o->getPosition()).x, -1536.f - 30.f);
    for (Sprite* g : game->getGrass())
        EXPECT_GT(g->getParent()->convertToWorldSpace(g->getPosition()).x, -1536.f - 30.f);
    // The car has drifted back to a quarter of the screen.
    const float carX = game->getCar()->getParent()->convertToWorldSpace(game->getCar()->getPosition()).x;
    // A quarter of the 1280 points is 320.
    EXPECT_NEAR(carX, 320.f, 5.f);
}

// Three coins and five experience objects are worth 30 and 25, so the totals go from 100 to 130
// and from 7 to 32. The pay-out happens at the end of the run, and the numbers on the results page
// then climb separately from it.
TEST_F(LaneRunTest, TheEndPaysOnceAndTheResultsCountUpByTensAndFives) {
    GameData* data = GameData::getInstance();
    data->setTotalMoney(100);
    data->setTotalExperience(7);
    // A value other than 0 is stored beforehand, so that the 0 checked below shows a real reset.
    data->setSwitchMoney(9);
    build();
    for (int i = 0; i < 3; ++i) touch(place(GameTwo::Coin));
    for (int i = 0; i < 5; ++i) touch(place(GameTwo::Experience));
    game->gameOverTwo();
    // The second call stands for an end reported twice; it must not pay again.
    game->gameOverTwo();
    EXPECT_EQ(data->getTotalMoney(), 130) << "paid at once, and once";
    EXPECT_EQ(data->getTotalExperience(), 32);
    EXPECT_EQ(data->getSwitchMoney(), 0);
    EXPECT_EQ(data->getSwitchExperience(), 0);
    ASSERT_NE(findSprite(Director::getInstance()->getRunningScene(), "tankuang_1_3.png"), nullptr)
        << "every run ends with the same title";

    std::vector<std::pair<int, int>> shown = {{game->getShownCoins(), game->getShownExperience()}};
    for (int i = 0; i < 30; ++i) {
        driver->step(1);
        // A pair is stored only when it differs from the last one, so the list holds the steps of
        // the count-up however many frames lie between them.
        if (shown.empty() || shown.back() != std::make_pair(game->getShownCoins(), game->getShownExperience()))
            shown.emplace_back(game->getShownCoins(), game->getShownExperience());
    }
    // Both numbers climb together, and each stops at its own total: the coins reach 30 after three
    // steps while the experience needs five to reach 25.
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {10, 5}, {20, 10}, {30, 15}, {30, 20}, {30, 25}};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(count("audio/success.wav"), 1);
    bool confetti = false;
    for (Node* n : game->getChildren()) confetti |= dynamic_cast<ParticleSystem*>(n) != nullptr;
    EXPECT_TRUE(confetti);
    EXPECT_FALSE(game->isScheduled("upOver"));
    EXPECT_EQ(data->getTotalMoney(), 130) << "the count-up only shows";
}

TEST_F(LaneRunTest, TheResultsBlockTheRunBelowAndTheirButtonLeavesAfterTheInterstitial) {
    build();
    game->gameOverTwo();
    auto* up = findSprite<MySpritel>(game->getField(), "changjingsi_4_1.png");
    // The tap lands where the lane button is, but the results overlay lies above it and takes the
    // touch.
    driver->tapNode(up);
    EXPECT_EQ(count("audio/addCoin.wav"), 0) << "the overlay swallows every touch: the button below never clicks";
    // The results button is searched from the running scene, because it doesn't belong to the
    // field that holds the run's own buttons.
    auto* ok = findSprite<MySprite>(Director::getInstance()->getRunningScene(), "goumai_3.png");
    ASSERT_NE(ok, nullptr);
    driver->tapNode(ok);
    // The blocking layer is looked for straight after the tap, since the 0.3 s below already lead
    // on to the next scene.
    EXPECT_NE(driver->find("dialog_banLayer"), nullptr) << "the interstitial's blocking layer is up";
    EXPECT_EQ(count("audio/addCoin.wav"), 0) << "nor does the results button";
    driver->advance(0.3f);
    EXPECT_EQ(HeadlessDriver::className(Director::getInstance()->getRunningScene()->getChildren().front()),
              "ChooseClose")
        << "no interstitial ready: on to the level selection at once";
}

// The three counters are looked at in the order clean, repair, fuel, and the first one at 0
// decides the station: 3, 2 or 4. With all three at 0 it is 3, and with repair and fuel at 0 it is
// 2. A counter at 1 has not run out yet.
TEST_F(LaneRunTest, TheWayOutFollowsTheFirstServiceStateThatRanOut) {
    struct Case {
        int clean, repair, fuel;
        RunExit exit;
        int station;  // HomePageNum afterwards (1: untouched)
    };
    for (Case c : {Case{5, 5, 5, RunExit::LevelSelection, 1}, Case{1, 1, 1, RunExit::LevelSelection, 1},
                   Case{0, 5, 5, RunExit::Garage, 3}, Case{5, 0, 5, RunExit::Garage, 2},
                   Case{5, 5, 0, RunExit::Garage, 4}, Case{0, 0, 0, RunExit::Garage, 3},
                   Case{5, 0, 0, RunExit::Garage, 2}}) {
        SCOPED_TRACE(testing::Message() << c.clean << c.repair << c.fuel);
        GameData* data = GameData::getInstance();
        // The station is set back to 1 before each case, because the value left by the one before
        // could otherwise pass for a result.
        data->setHomePageNum(1);
        data->setNumberClean1(c.clean);
        data->setNumberRepairCar1(c.repair);
        data->setNumberGasolineCar1(c.fuel);
        // The call does two things, returning the exit and storing the station, so it is made once
        // and the station is read afterwards.
        EXPECT_EQ(chooseRunExit(), c.exit);
        EXPECT_EQ(data->getHomePageNum(), c.station);
    }
}

// Leaving by the back button pays what has been collected so far: 50 + 10 = 60 coins and 5
// experience.
TEST_F(LaneRunTest, TheBackButtonPaysTheRunSoFarOnce) {
    GameData* data = GameData::getInstance();
    data->setTotalMoney(50);
    start();
    touch(place(GameTwo::Coin));
    touch(place(GameTwo::Experience));
    auto* back = findSprite<MySprite>(game->getField(), "maitan_fanhui.png");
    ASSERT_NE(back, nullptr);
    // Pressed twice before the level selection takes over at the next frame.
    back->activate();
    // No frame lies between the two presses, so the button and its run still exist for the second
    // one. The pay-out itself has to guard against being made twice.
    back->activate();
    EXPECT_EQ(data->getTotalMoney(), 60);
    EXPECT_EQ(data->getTotalExperience(), 5);
    driver->step(1);
    EXPECT_EQ(HeadlessDriver::className(Director::getInstance()->getRunningScene()->getChildren().front()),
              "ChooseClose");
}

TEST_F(LaneRunTest, AfterTheAppReturnsTheCarIsRebuiltInItsLaneAndALanePressInBetweenDoesNothing) {
    start();
    // 150 points upwards take the car from lane 2 to lane 3, so that a rebuild in the starting
    // lane would be noticed.
    driver->drag(Vec2(640, 200), Vec2(640, 350), 6);
    driver->advance(0.2f);
    ASSERT_EQ(game->getLane(), 3);
    auto* down = findSprite<MySpritel>(game->getField(), "changjingsi_4_2.png");

    // The notification removes the car at once and the next frame builds it again. In between
    // there is no holder, and code that moves the car has to cope with that.
    NotificationCenter::getInstance()->postNotification("resumeClip");
    EXPECT_TRUE(game->isBlocked());
    EXPECT_EQ(game->getCarHolder(), nullptr);
    // The press lands in the frame in which there is no car holder.
    down->activate();
    EXPECT_EQ(game->getLane(), 3);
    Sprite* coin = place(GameTwo::Coin);
    // The rebuild must be done before the touch below, because touch() reads the first shape of
    // the car's physics body.
    driver->step(1);
    ASSERT_NE(game->getCarHolder(), nullptr);
    // The height is worked out from the remembered lane: 360 + 384 - 250 = 494, one lane above
    // kHolderY.
    EXPECT_EQ(game->getCarHolder()->getPosition(), Vec2(192.f, 360.f + 128.f * 3 - 250.f));
    EXPECT_EQ(game->getCar()->getTag(), -1);
    EXPECT_NE(game->getCar()->getPhysicsBody(), nullptr);
    touch(coin);
    EXPECT_EQ(game->getRunCoins(), 0) << "contacts wait while blocked";
    // The block lasts a tenth of a second after the return; this wait goes past it, so the next
    // press counts again.
    driver->advance(0.15f);
    EXPECT_FALSE(game->isBlocked());
    down->activate();
    driver->advance(0.15f);
    EXPECT_EQ(game->getLane(), 2);
    EXPECT_NEAR(game->getCarHolder()->getPositionY(), kHolderY, 0.01f);
}

// The car is rebuilt after a return even when the run is over, but the block is not lifted. 0.3 s
// is well past the tenth of a second after which a live run would go on.
TEST_F(LaneRunTest, AfterTheEndAResumeKeepsTheRunBlocked) {
    start();
    game->gameOverTwo();
    NotificationCenter::getInstance()->postNotification("resumeClip");
    driver->advance(0.3f);
    ASSERT_NE(game->getCarHolder(), nullptr);
    EXPECT_TRUE(game->isBlocked());
}
