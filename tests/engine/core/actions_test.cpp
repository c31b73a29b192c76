#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Director.h"
#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessDriver.h"

using namespace engine;

namespace {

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
    EXPECT_NE(node->getPosition(), Vec2(110, 70));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    driver.step(1);  // 6 frames of 1/60 s = 0.1 s
    EXPECT_EQ(node->getPosition(), Vec2(110, 70));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, IntervalActionsReachTheirEndStates) {
    struct Case {
        const char* name;
        std::function<Action*()> make;
        std::function<void(Node*)> check;
    };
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
        node->stopAllActions();
        node->setPosition(100, 50);
        node->setScale(0.5f);
        node->setRotation(45.f);
        node->setOpacity(255);
        node->setColor(Color3B::WHITE);
        node->setVisible(true);
        node->runAction(c.make());
        driver.advance(1.1f);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        c.check(node);
    }
}

TEST_F(ActionsTest, JumpPeaksAtItsHeightHalfWayThroughEachJump) {
    node->setPosition(0, 0);
    node->runAction(JumpBy::create(1.f, Vec2(60, 0), 100.f, 1));
    driver.step(1 + 30);
    EXPECT_NEAR(node->getPositionY(), 100.f, 0.01f);
    EXPECT_NEAR(node->getPositionX(), 30.f, 0.01f);
}

TEST_F(ActionsTest, SequenceCallBackRunsInTheFrameItsTimeIsReached) {
    std::vector<unsigned> frames;
    node->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] {
                                         frames.push_back(Director::getInstance()->getTotalFrames());
                                     }),
                                     DelayTime::create(0.25f), CallFuncN::create([&](Node* n) {
                                         EXPECT_EQ(n, node);
                                         frames.push_back(Director::getInstance()->getTotalFrames());
                                     })));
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
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.01f), CallFunc::create([&] { ++calls; }))));
    driver.step(1);
    EXPECT_EQ(calls, 0);
    driver.step(600);
    EXPECT_EQ(calls, 600);
}

TEST_F(ActionsTest, RepeatRunsItsActionTheGivenNumberOfTimes) {
    int calls = 0;
    node->setPosition(0, 0);
    node->runAction(Repeat::create(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), CallFunc::create([&] { ++calls; })), 3));
    driver.advance(1.f);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(node->getPosition(), Vec2(30, 0));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SpawnRunsTogetherAndLastsAsLongAsTheLongest) {
    node->setPosition(0, 0);
    node->runAction(Spawn::create(MoveTo::create(0.2f, Vec2(20, 0)), FadeTo::create(0.5f, 0)));
    driver.step(1 + 12);
    EXPECT_EQ(node->getPosition(), Vec2(20, 0));
    EXPECT_GT(node->getOpacity(), 0);
    driver.step(18);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RemoveSelfInsideASequenceStopsTheRestAndFreesTheNode) {
    WeakHandle<Node> weak(node);
    bool after = false;
    node->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { after = true; })));
    node = nullptr;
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
    float x = node->getPositionX();
    driver.step(10);
    EXPECT_EQ(node->getPositionX(), x);
    node->resume();
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    driver.step(5);
    EXPECT_EQ(node->getPositionX(), x);
}

TEST_F(ActionsTest, ActionsOfANodeOffStageWaitUntilItEnters) {
    RefPtr<Node> offStage = Node::create();
    offStage->setPosition(0, 0);
    offStage->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
    driver.step(20);
    EXPECT_EQ(offStage->getPositionX(), 0.f);
    scene->addChild(offStage);
    driver.step(20);
    EXPECT_EQ(offStage->getPositionX(), 10.f);
}

}  // namespace
