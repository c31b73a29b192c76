/*
 * Checks in which frame scheduled callbacks run, in what order, and how they are replaced, paused
 * and removed. A new timer spends its first frame arming and counts time only from the next one,
 * so the tests step one frame more than the delay needs. Timers are told apart by target and key
 * together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/InstantActions.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/testing/HeadlessDriver.h"

using namespace engine;

namespace {

struct SchedulerTest : ::testing::Test {
    HeadlessDriver driver;
    Scene* scene = nullptr;
    Node* a = nullptr;
    Node* b = nullptr;

    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        a = Node::create();
        b = Node::create();
        scene->addChild(a);
        scene->addChild(b);
    }
};

// Node that writes its update calls to a log. The log pointer must be set before the first frame
// after scheduleUpdate, since update uses it unchecked.
struct Recorder : Node {
    std::vector<std::string>* log = nullptr;
    void update(float) override { log->push_back("update"); }
};

TEST_F(SchedulerTest, OrderWithinAFrameIsActionsThenUpdatesThenTimersInSchedulingOrder) {
    std::vector<std::string> log;
    auto* r = new Recorder();
    r->autorelease();
    r->log = &log;
    scene->addChild(r);
    // Scheduled on b before a although a was added to the scene first, so the expected order can
    // only come from scheduling, not from the tree.
    b->schedule([&](float) { log.push_back("timer b"); }, "t");
    a->schedule([&](float) { log.push_back("timer a"); }, "t");
    r->scheduleUpdate();
    a->runAction(CallFunc::create([&] { log.push_back("action"); }));
    driver.step(1);  // timers arm; the action and the update run
    log.clear();
    a->runAction(CallFunc::create([&] { log.push_back("action"); }));
    driver.step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"action", "update", "timer b", "timer a"}));
}

TEST_F(SchedulerTest, OneShotFiresOnceAfterItsDelayAndSameKeyReplaces) {
    int first = 0, second = 0;
    a->scheduleOnce([&](float) { ++first; }, 0.5f, "once");
    driver.step(10);
    a->scheduleOnce([&](float) { ++second; }, 0.5f, "once");  // replaces the first
    // The first timer would have been due in its 31st frame, the 21st of these 40, so a count of 0
    // shows it was replaced and not just late.
    driver.step(40);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(a->isScheduled("once"));
    driver.step(60);
    EXPECT_EQ(second, 1);
}

TEST_F(SchedulerTest, SameKeyOnAnotherTargetIsIndependent) {
    int onA = 0, onB = 0;
    a->scheduleOnce([&](float) { ++onA; }, 0.1f, "k");
    b->scheduleOnce([&](float) { ++onB; }, 0.1f, "k");
    driver.step(20);
    EXPECT_EQ(onA, 1);
    EXPECT_EQ(onB, 1);
}

TEST_F(SchedulerTest, DelayFiresInTheFirstFrameTheDelayHasPassed) {
    unsigned firedAt = 0;
    unsigned scheduledAt = Director::getInstance()->getTotalFrames();
    a->scheduleOnce([&](float) { firedAt = Director::getInstance()->getTotalFrames(); }, 0.5f, "d");
    driver.step(40);
    // one arming frame, then 30 frames of 1/60 s: the 31st frame, during which 30 frames
    // have finished
    EXPECT_EQ(firedAt - scheduledAt, 30u);
}

TEST_F(SchedulerTest, IntervalWithRepeatCountAndCatchUp) {
    int calls = 0;
    a->schedule([&](float) { ++calls; }, 0.1f, 3, 0.f, "rep");  // 1 + 3 calls
    // The repeat count comes on top of the first call, so 3 gives 4 calls, after which the key is
    // free again.
    driver.step(120);
    EXPECT_EQ(calls, 4);
    EXPECT_FALSE(a->isScheduled("rep"));

    int fast = 0;
    b->schedule([&](float) { ++fast; }, 0.02f, "fast");  // shorter than a frame
    driver.step(1);  // arm
    driver.step(60);
    // 1 / 0.02 = 50. A frame is about 0.0167 s, so time left over must carry on to the next frame;
    // starting from zero after each call would fire only every second frame, 30 times.
    EXPECT_EQ(fast, 50);  // one second of 0.02 s steps, caught up across frames
}

TEST_F(SchedulerTest, UnscheduleByKeyOrAllAndPauseTarget) {
    int x = 0, y = 0;
    a->schedule([&](float) { ++x; }, "x");
    a->schedule([&](float) { ++y; }, "y");
    driver.step(3);
    a->unschedule("x");
    int x0 = x;
    driver.step(3);
    EXPECT_EQ(x, x0);
    EXPECT_GT(y, 0);
    a->pause();
    int y0 = y;
    driver.step(5);
    EXPECT_EQ(y, y0);
    a->resume();
    driver.step(1);
    // A resumed timer does not arm again: it runs in the very first frame.
    EXPECT_EQ(y, y0 + 1);
    a->unscheduleAllCallbacks();
    driver.step(3);
    EXPECT_EQ(y, y0 + 1);
}

TEST_F(SchedulerTest, CallbackScheduledFromACallbackStartsNextFrameAndSelfUnscheduleIsSafe) {
    int inner = 0, outer = 0;
    a->schedule([&](float) {
        ++outer;
        // The callback removes itself and then still uses its captures, so its function must stay
        // alive until it returns.
        a->unschedule("outer");
        b->schedule([&](float) { ++inner; }, "inner");
    }, "outer");
    driver.step(1);  // arm
    driver.step(1);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 0);
    driver.step(1);  // inner arms
    driver.step(2);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 2);
}

TEST_F(SchedulerTest, CallbacksOfARemovedNodeStopWithCleanup) {
    int calls = 0;
    a->schedule([&](float) { ++calls; }, "k");
    driver.step(3);
    a->removeFromParent();
    // Read after the removal and without touching a again, as the node may already be destroyed.
    int c0 = calls;
    driver.step(5);
    EXPECT_EQ(calls, c0);
}

}  // namespace
