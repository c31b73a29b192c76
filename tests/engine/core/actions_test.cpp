/*
 * Runs actions on nodes frame by frame without a window and checks where each one leaves its node.
 * The headless driver moves time on in frames of 1/60 s, either by a number of frames or by
 * seconds. An action's first frame only applies its start, so many tests step one frame more than
 * the duration needs. The first group covers single and combined actions, stopping, pausing and
 * cloning. The second lets several actions and a per-frame timer change the same node at once, to
 * show that relative changes add up.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessDriver.h"

using namespace engine;

namespace {

// Puts one node on a running scene before each test, since actions advance only while their node
// is on stage. The scene tree keeps the node alive, so the plain pointer is good until the node is
// removed.
struct ActionsTest : ::testing::Test {
    HeadlessDriver driver;
    Scene* scene = nullptr;
    Node* node = nullptr;

    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        node = Node::create();
        scene->addChild(node);
    }
};

TEST_F(ActionsTest, MoveEndsExactlyOnItsEndPointAfterItsDuration) {
    node->setPosition(10, 20);
    node->runAction(MoveTo::create(0.1f, Vec2(110, 70)));
    driver.step(1);  // the frame the action starts in applies t = 0
    EXPECT_EQ(node->getPosition(), Vec2(10, 20));
    driver.step(5);
    // Five of the six frames have passed, so the node is near (93.3, 61.7) and the action is still
    // counted as running.
    EXPECT_NE(node->getPosition(), Vec2(110, 70));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    driver.step(1);  // 6 frames of 1/60 s = 0.1 s
    EXPECT_EQ(node->getPosition(), Vec2(110, 70));
    // The action is dropped in the same frame that reaches the end point, not one frame later.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, IntervalActionsReachTheirEndStates) {
    struct Case {
        const char* name;
        // Builds a new action when the case runs, not when the table is made.
        std::function<Action*()> make;
        std::function<void(Node*)> check;
    };
    // The expected values build on the start state set in the loop below: position (100, 50),
    // scale 0.5 and rotation 45. MoveBy thus ends at (70, 62), ScaleBy at 0.5 * 3 = 1.5 and
    // RotateBy at 45 + 720 = 765, which is not wrapped to a single turn.
    const Case cases[] = {
        {"MoveBy", [] { return MoveBy::create(0.25f, Vec2(-30, 12)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(70, 62)); }},
        {"ScaleTo xy", [] { return ScaleTo::create(0.2f, 2.f, 0.5f); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getScaleX(), 2.f); EXPECT_FLOAT_EQ(n->getScaleY(), 0.5f); }},
        {"ScaleBy", [] { return ScaleBy::create(0.2f, 3.f); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getScaleX(), 1.5f); }},
        {"RotateBy", [] { return RotateBy::create(0.3f, 720.f); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 765.f); }},
        {"RotateTo short way", [] { return RotateTo::create(0.3f, -30.f); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), -30.f); }},
        {"JumpBy lands", [] { return JumpBy::create(0.5f, Vec2(40, 0), 80.f, 2); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(140, 50)); }},
        {"FadeOut", [] { return FadeOut::create(0.2f); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"FadeTo", [] { return FadeTo::create(0.2f, 100); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 100); }},
        {"TintTo", [] { return TintTo::create(0.2f, 166, 166, 166); },
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(166, 166, 166)); }},
        {"Blink restores visibility", [] { return Blink::create(1.f, 2); },
         [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"Hide", [] { return Hide::create(); }, [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
        {"Place", [] { return Place::create(Vec2(5, 6)); }, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(5, 6)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one node, and some leave it transparent, hidden or tinted, so everything
        // they touch is set again.
        node->stopAllActions();
        node->setPosition(100, 50);
        node->setScale(0.5f);
        node->setRotation(45.f);
        node->setOpacity(255);
        node->setColor(Color3B::WHITE);
        node->setVisible(true);
        node->runAction(c.make());
        // The longest case is the 1 s blink; the extra 0.1 s covers the frame that only applies
        // the start.
        driver.advance(1.1f);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        c.check(node);
    }
}

TEST_F(ActionsTest, JumpPeaksAtItsHeightHalfWayThroughEachJump) {
    node->setPosition(0, 0);
    node->runAction(JumpBy::create(1.f, Vec2(60, 0), 100.f, 1));
    // One frame to start and 30 more make 0.5 s, the middle of the single 1 s jump: full height,
    // and half of the 60 points across.
    driver.step(1 + 30);
    EXPECT_NEAR(node->getPositionY(), 100.f, 0.01f);
    EXPECT_NEAR(node->getPositionX(), 30.f, 0.01f);
}

TEST_F(ActionsTest, SequenceCallBackRunsInTheFrameItsTimeIsReached) {
    std::vector<unsigned> frames;
    // The two call-backs note the frame they run in, and the second one also checks that it is
    // handed the node the sequence runs on.
    node->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] {
                                         frames.push_back(Director::getInstance()->getTotalFrames());
                                     }),
                                     DelayTime::create(0.25f), CallFuncN::create([&](Node* n) {
                                         EXPECT_EQ(n, node);
                                         frames.push_back(Director::getInstance()->getTotalFrames());
                                     })));
    // Read before the first step, so the differences below count from the frame in which the
    // sequence starts.
    unsigned start = Director::getInstance()->getTotalFrames();
    driver.step(60);
    ASSERT_EQ(frames.size(), 2u);
    // the first frame applies t = 0; 30 frames later 0.5 s have passed, 15 more make
    // 0.75 s (getTotalFrames counts the frames finished before the current one)
    EXPECT_EQ(frames[0] - start, 30u);
    EXPECT_EQ(frames[1] - start, 45u);
}

TEST_F(ActionsTest, RepeatForeverOfShortDelayAndCallRunsOncePerFrameWithoutDrift) {
    int calls = 0;
    // A round of 0.01 s is shorter than a frame of about 0.0167 s. The 600 frames last 10 s, room
    // for 1000 such rounds, yet one round per frame is expected: left-over time does not add extra
    // calls.
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.01f), CallFunc::create([&] { ++calls; }))));
    driver.step(1);
    // The first frame is at time 0, so the delay has not passed yet.
    EXPECT_EQ(calls, 0);
    driver.step(600);
    EXPECT_EQ(calls, 600);
}

TEST_F(ActionsTest, RepeatRunsItsActionTheGivenNumberOfTimes) {
    int calls = 0;
    node->setPosition(0, 0);
    node->runAction(Repeat::create(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), CallFunc::create([&] { ++calls; })), 3));
    // Three rounds take 0.3 s, so one second leaves ample time for a fourth that must not happen.
    driver.advance(1.f);
    EXPECT_EQ(calls, 3);
    // Each round moves on from where the last one ended: 3 * 10 = 30.
    EXPECT_EQ(node->getPosition(), Vec2(30, 0));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SpawnRunsTogetherAndLastsAsLongAsTheLongest) {
    node->setPosition(0, 0);
    node->runAction(Spawn::create(MoveTo::create(0.2f, Vec2(20, 0)), FadeTo::create(0.5f, 0)));
    // After 12 frames, or 0.2 s, the move is complete while the fade is only 40 percent through.
    driver.step(1 + 12);
    EXPECT_EQ(node->getPosition(), Vec2(20, 0));
    EXPECT_GT(node->getOpacity(), 0);
    // 18 more frames make 30, the 0.5 s of the fade, and only then does the whole spawn count as
    // finished.
    driver.step(18);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RemoveSelfInsideASequenceStopsTheRestAndFreesTheNode) {
    // The weak handle does not keep the node alive, so it reads null once the node is freed.
    WeakHandle<Node> weak(node);
    bool after = false;
    node->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { after = true; })));
    // The sequence is about to free the node, so the fixture's pointer is cleared first.
    node = nullptr;
    // 20 frames are about 0.33 s, well past the removal at 0.1 s, so a sequence that carried on
    // would have made its call.
    driver.step(20);
    EXPECT_FALSE(after);
    EXPECT_EQ(weak.get(), nullptr);
}

TEST_F(ActionsTest, StopByTagAndPauseWithTheNode) {
    auto* a = MoveBy::create(1.f, Vec2(100, 0));
    a->setTag(7);
    node->setPosition(0, 0);
    node->runAction(a);
    node->runAction(FadeOut::create(1.f));
    EXPECT_EQ(node->getActionByTag(7), a);
    driver.step(10);
    node->pause();
    // Read after the pause, as the position that has to hold for the next ten frames.
    float x = node->getPositionX();
    driver.step(10);
    EXPECT_EQ(node->getPositionX(), x);
    node->resume();
    // The move is stopped before another frame runs, so the x from the pause must still hold at
    // the end, while the fade goes on as the one action left.
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    driver.step(5);
    EXPECT_EQ(node->getPositionX(), x);
}

// Stopping every action of one node (or every action with a tag) leaves the other nodes'
// actions alone, whatever order the nodes first ran actions in: the node whose actions go
// first here is the one that empties.
TEST_F(ActionsTest, StoppingOneNodesActionsLeavesTheOtherNodesActionsRunning) {
    constexpr int kTag = 5;
    struct Case {
        const char* name;
        std::function<void(Node*)> stop;
    };
    const Case cases[] = {
        {"stopAllActions", [](Node* n) { n->stopAllActions(); }},
        {"stopAllActionsByTag", [](Node* n) { n->stopAllActionsByTag(kTag); }},
        {"removed with clean-up", [](Node* n) { n->removeFromParentAndCleanup(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Held by a counted pointer because one case takes this node off the scene, and it is
        // still asked for its parent afterwards.
        RefPtr<Node> first = Node::create();
        Node* other = Node::create();
        scene->addChild(first);
        scene->addChild(other);
        Action* own = first->runAction(DelayTime::create(10.f));
        own->setTag(kTag);
        int calls = 0;
        // These carry the same tag as the first node's action, so a stop by tag that ignored the
        // node would end them too.
        for (int i = 0; i < 4; ++i) {
            Action* a = other->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&calls] { ++calls; })));
            a->setTag(kTag);
        }
        c.stop(first.get());
        EXPECT_EQ(other->getNumberOfRunningActions(), 4u);
        // Ten frames cover the start frame and the six that a delay of 0.1 s needs.
        driver.step(10);
        EXPECT_EQ(calls, 4) << "every one of the other node's actions ran to its end";
        other->removeFromParent();
        // The clean-up case has already removed this node; the other two leave it on the scene.
        if (first->getParent()) first->removeFromParent();
    }
}

TEST_F(ActionsTest, ActionsOfANodeOffStageWaitUntilItEnters) {
    // With no parent to own the node, the counted pointer keeps it alive until it joins the scene.
    RefPtr<Node> offStage = Node::create();
    offStage->setPosition(0, 0);
    offStage->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
    // This is more than three times the length of the move, so any progress made off stage would
    // show.
    driver.step(20);
    EXPECT_EQ(offStage->getPositionX(), 0.f);
    scene->addChild(offStage);
    driver.step(20);
    // The full 10 points are covered after entering: the time spent waiting is not taken off the
    // move.
    EXPECT_EQ(offStage->getPositionX(), 10.f);
}

// Each action is cloned after it has started, and the clone must then behave like one that has not
// run yet. Two clones run side by side on nodes in the same state, and their end states are
// compared.
TEST_F(ActionsTest, CloneIsAFreshCopyThatRunsLikeTheOriginal) {
    int calls = 0;
    const std::function<FiniteTimeAction*()> makers[] = {
        [] { return MoveBy::create(0.3f, Vec2(30, -10)); },
        [] { return MoveTo::create(0.3f, Vec2(7, 8)); },
        [] { return ScaleTo::create(0.3f, 2.f, 3.f); },
        [] { return ScaleBy::create(0.3f, 4.f); },
        [] { return RotateTo::create(0.3f, 100.f); },
        [] { return RotateBy::create(0.3f, 200.f); },
        [] { return JumpBy::create(0.3f, Vec2(10, 0), 30.f, 2); },
        [] { return JumpTo::create(0.3f, Vec2(-5, 5), 30.f, 1); },
        [] { return FadeTo::create(0.3f, 40); },
        [] { return FadeOut::create(0.3f); },
        [] { return TintTo::create(0.3f, 10, 20, 30); },
        [] { return Blink::create(0.3f, 3); },
        [] { return Hide::create(); },
        [] { return Place::create(Vec2(3, 4)); },
        [] { return Repeat::create(Sequence::create(ScaleBy::create(0.1f, 2.f), DelayTime::create(0.05f)), 3); },
        [&] {
            return Sequence::create(MoveBy::create(0.2f, Vec2(10, 0)), CallFunc::create([&] { ++calls; }),
                                    Spawn::create(FadeTo::create(0.1f, 9), RotateBy::create(0.2f, 45.f)));
        },
    };
    // Both nodes have to start from the same values, because relative actions end at a place that
    // depends on the start.
    auto reset = [](Node* n) {
        n->setPosition(100, 50);
        n->setScale(0.5f);
        n->setRotation(10.f);
        n->setOpacity(255);
        n->setColor(Color3B::WHITE);
        n->setVisible(true);
    };
    Node* copyNode = Node::create();
    scene->addChild(copyNode);
    int index = 0;
    for (const auto& make : makers) {
        SCOPED_TRACE(index++);
        // Set to zero for each case, so the count checked after the loop belongs to the last
        // maker, the only one with a call-back.
        calls = 0;
        node->stopAllActions();
        reset(node);
        reset(copyNode);
        // The counted pointer keeps the original alive after the node has stopped it, as it is
        // cloned once more below.
        RefPtr<FiniteTimeAction> original = make();
        original->setTag(42);
        node->runAction(original.get());
        driver.step(4);  // the original is under way when it is copied
        RefPtr<FiniteTimeAction> copy = original->clone();
        ASSERT_NE(copy.get(), original.get());
        EXPECT_EQ(copy->getTag(), 42);
        // The tag and the duration carry over to the copy, but the time already run must not.
        EXPECT_FLOAT_EQ(copy->getDuration(), original->getDuration());
        // Replay the original's start on the node the copy runs on: both begin alike.
        reset(node);
        node->stopAllActions();
        // Runs a second clone as the yardstick, since the original has already used up part of its
        // time.
        node->runAction(original->clone());
        copyNode->runAction(copy.get());
        // The longest maker is the repeat, with 3 * 0.15 = 0.45 s, so every action is over after
        // one second.
        driver.advance(1.f);
        EXPECT_EQ(copyNode->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(copyNode->getPosition(), node->getPosition());
        EXPECT_FLOAT_EQ(copyNode->getScaleX(), node->getScaleX());
        EXPECT_FLOAT_EQ(copyNode->getScaleY(), node->getScaleY());
        EXPECT_FLOAT_EQ(copyNode->getRotation(), node->getRotation());
        EXPECT_EQ(copyNode->getOpacity(), node->getOpacity());
        EXPECT_EQ(copyNode->getColor(), node->getColor());
        EXPECT_EQ(copyNode->isVisible(), node->isVisible());
    }
    // The original was stopped after four frames, long before its call-back at 0.2 s, so only the
    // two clones add to the count.
    EXPECT_EQ(calls, 2);  // the last sequence's call-back ran once in each copy

    // A copy of a forever-repeating action repeats too.
    node->stopAllActions();
    node->setRotation(0.f);
    RefPtr<RepeatForever> spin = RepeatForever::create(RotateBy::create(0.25f, 150.f));
    node->runAction(spin->clone());
    // After the start frame, 30 frames are 0.5 s: two rounds of 0.25 s with 150 degrees each, 300
    // in all.
    driver.step(1 + 30);
    EXPECT_FLOAT_EQ(node->getRotation(), 300.f);
}

// Relative actions add up with each other and with direct moves; absolute ones do not.
struct RelativeActionsTest : ActionsTest {
    // Counts how often the timer has moved the node, so tests can work out the expected x without
    // assuming in which frame it first ran.
    int drifted = 0;
    // Moves the node 0.3 points left every frame, as code outside any action would.
    void drift() {
        // The timer reads the position and writes it back, so it builds on whatever the actions
        // have done to the node so far.
        node->schedule([this](float) {
            node->setPositionX(node->getPositionX() - 0.3f);
            ++drifted;
        }, "drift");
    }
    static constexpr float kPush = 499.99997f;
};

// A jump with no sideways distance must not pull x back to where it started while the timer moves
// the node.
TEST_F(RelativeActionsTest, DriftPlusAJumpInPlace) {
    node->setPosition(100, 0);
    drift();
    node->runAction(JumpBy::create(1.2f, Vec2::ZERO, 20.f, 1));
    driver.step(1 + 36);  // half-way: 0.6 s
    EXPECT_NEAR(node->getPositionY(), 20.f, 1e-3f);
    // The jump adds nothing to x, so all of the change comes from the drift.
    EXPECT_NEAR(node->getPositionX(), 100.f - 0.3f * drifted, 1e-3f);
    // The jump needs 36 more frames; the rest show that the node stays down after landing.
    driver.step(60);
    EXPECT_NEAR(node->getPositionY(), 0.f, 1e-4f);
    EXPECT_NEAR(node->getPositionX(), 100.f - 0.3f * drifted, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(RelativeActionsTest, PushThatStartsInsideAJumpAndOneThatOutlastsIt) {
    struct Case {
        const char* name;
        float jump;         // duration of the jump
        int pushAfter;      // frames into the jump when the push starts
        int sampleAt;       // frames after the push starts: a point inside both
    };
    // In the first case the push starts about 0.2 s into the jump and ends near 1.2 s, before the
    // jump does at 1.3 s. In the second the jump is over at 0.5 s and the push runs on alone.
    const Case cases[] = {
        {"push inside the jump", 1.3f, 12, 30},
        {"push outlasts the jump", 0.5f, 6, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        node->stopAllActions();
        // Drops the timer of the case before, so that the count starts again with a single drift.
        node->unschedule("drift");
        drifted = 0;
        node->setPosition(0, 0);
        drift();
        auto* jump = JumpBy::create(c.jump, Vec2::ZERO, 20.f, 1);
        node->runAction(jump);
        driver.step(1 + c.pushAfter);
        node->runAction(MoveBy::create(1.f, Vec2(kPush, 0)));
        // The extra frame only starts the push, while the jump moves on in it. That is why the
        // jump's time below has one more frame than the push's.
        driver.step(1 + c.sampleAt);
        // Both are under way: the height is the jump's, the x the push's share plus the drift.
        const float jumpT = (c.pushAfter + 1 + c.sampleAt) / 60.f / c.jump;
        // A jump of height 20 follows 4 * 20 * t * (1 - t). In the second case t is 19 / 30, about
        // 0.63, which gives a height near 18.6.
        EXPECT_NEAR(node->getPositionY(), 80.f * jumpT * (1.f - jumpT), 0.05f);
        // After 12 frames the push has covered a fifth of its way, about 100 points, less what the
        // drift took.
        EXPECT_NEAR(node->getPositionX(), kPush * c.sampleAt / 60.f - 0.3f * drifted, 0.05f);
        driver.advance(2.f);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        EXPECT_NEAR(node->getPositionY(), 0.f, 1e-4f);
        EXPECT_NEAR(node->getPositionX(), kPush - 0.3f * drifted, 1e-2f);
    }
}

TEST_F(RelativeActionsTest, NudgesDuringALaneMove) {
    // A lane move of 128 up in 0.1 s while a timer nudges the node 4 right every 0.032 s.
    node->setPosition(100, 200);
    int nudges = 0;
    node->schedule([&](float dt) {
        // Each nudge lasts as long as the time the timer reports, so it can overlap the lane move
        // and the nudge after it.
        node->runAction(MoveBy::create(dt, Vec2(4, 0)));
        ++nudges;
    }, 0.032f, "nudge");
    node->runAction(MoveBy::create(0.1f, Vec2(0, 128)));
    driver.advance(0.5f);
    node->unschedule("nudge");
    // Gives the last nudge time to finish after the timer has stopped; otherwise the count would
    // be ahead of the position.
    driver.advance(0.2f);
    // The lane move arrives in full, 200 + 128, although other moves began while it ran.
    EXPECT_FLOAT_EQ(node->getPositionY(), 328.f);
    EXPECT_NEAR(node->getPositionX(), 100.f + 4.f * nudges, 1e-3f);
    // Half a second holds about 15 intervals of 0.032 s. This check keeps the test from passing
    // with hardly any overlap.
    EXPECT_GT(nudges, 10);
}

TEST_F(RelativeActionsTest, RotationsAndScalesAddUpAbsoluteActionsEndOnTheirTarget) {
    node->setRotation(0.f);
    node->setScale(1.f);
    node->setPosition(0, 0);
    // The two turns overlap for 0.25 s and add up to 90 + 30 = 120. The two scalings below
    // multiply instead: 2 * 3 = 6.
    node->runAction(RotateBy::create(0.5f, 90.f));
    node->runAction(RotateBy::create(0.25f, 30.f));
    node->runAction(ScaleBy::create(0.5f, 2.f));
    node->runAction(ScaleBy::create(0.5f, 3.f));
    node->runAction(MoveTo::create(0.5f, Vec2(50, 60)));
    drift();
    driver.step(1 + 30);
    // The move ended on its point in this frame's action step, whatever the drift did
    // before; the drift then took its 0.3 of this frame.
    EXPECT_GT(drifted, 20);
    // An absolute move discards the earlier drift when it lands, so only the one step taken after
    // it in this frame is left.
    EXPECT_NEAR(node->getPositionX(), 50.f - 0.3f, 1e-4f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 60.f);
    EXPECT_FLOAT_EQ(node->getRotation(), 120.f);
    EXPECT_NEAR(node->getScale(), 6.f, 1e-4f);

    // The jump starts from a drifting node and still has to land on its target: 18 frames after
    // its first make 0.3 s.
    node->runAction(JumpTo::create(0.3f, Vec2(10, 10), 40.f, 2));
    driver.step(1 + 18);
    EXPECT_NEAR(node->getPositionX(), 10.f - 0.3f, 1e-4f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 10.f);
}

}  // namespace
