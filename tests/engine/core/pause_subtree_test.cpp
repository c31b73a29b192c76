// Pausing and resuming a node together with everything below it: actions, timers and
// event listeners.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Director.h"
#include "engine/core/IntervalActions.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/testing/HeadlessDriver.h"

using namespace engine;

namespace {

// Gives each test a running scene with one empty layer, under which child builds the nodes. The
// tree holds those nodes, so bare pointers to them stay usable while the layer is in place.
struct PauseSubtreeTest : ::testing::Test {
    HeadlessDriver driver;
    Scene* scene = nullptr;
    Node* layer = nullptr;

    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        layer = Node::create();
        scene->addChild(layer);
    }
    Node* child(Node* parent) {
        Node* n = Node::create();
        parent->addChild(n);
        return n;
    }
    // Scrolls left by 60 points a second without end, so any frame in which the node is not paused
    // shows in its x.
    static void scroll(Node* n) { n->runAction(RepeatForever::create(MoveBy::create(1.f, Vec2(-60, 0)))); }
};

// A layer paused piece by piece at start (a road and a tile on it, two backgrounds, an
// obstacle and a timer below it) comes back to life, all of it, with one subtree resume.
TEST_F(PauseSubtreeTest, SinglePausesThenOneSubtreeResume) {
    Node* road = child(layer);
    Node* tile = child(road);
    Node* bg1 = child(layer);
    Node* bg2 = child(layer);
    Node* obstacle = child(layer);
    Node* burst = child(obstacle);
    for (Node* n : {road, bg1, bg2}) scroll(n);
    obstacle->runAction(MoveBy::create(10.f, Vec2(-600, 0)));
    tile->runAction(RepeatForever::create(RotateBy::create(1.f, 90.f)));
    int ticks = 0;
    burst->schedule([&](float) { ++ticks; }, 0.1f, "tick");

    layer->scheduleOnce(
        [&](float) {
            // The six nodes are paused one by one, but the layer above them is not. The later
            // resume therefore has to go down through a node that is itself running.
            for (Node* n : {road, tile, bg1, bg2, obstacle, burst}) n->pause();
        },
        0.f, "freeze");
    driver.step(2);  // the one-shot arms, then fires
    const Node* moving[] = {road, bg1, bg2, obstacle};
    std::vector<float> held;
    // Read after the freeze because the nodes have already moved a little: actions run before
    // timers within a frame.
    for (const Node* n : moving) held.push_back(n->getPositionX());
    const float angle = tile->getRotation();
    driver.advance(1.f);
    for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(moving[i]->getPositionX(), held[i]);
    EXPECT_EQ(tile->getRotation(), angle);
    EXPECT_EQ(ticks, 0);

    layer->resumeSubtree();
    driver.advance(1.f);
    // One second of scrolling gives about -60, and the limit leaves room for the frames around the
    // resume. The obstacle has the same speed, -600 over 10 s, and ten intervals of 0.1 s fit in
    // for the timer.
    for (Node* n : {road, bg1, bg2}) EXPECT_LT(n->getPositionX(), -50.f);
    EXPECT_LT(obstacle->getPositionX(), -50.f);
    EXPECT_GT(tile->getRotation(), 80.f);
    EXPECT_GE(ticks, 9);
}

TEST_F(PauseSubtreeTest, PausesActionsTimersAndListenersAllTheWayDown) {
    // Three levels below the layer, so pausing only direct children would not reach it.
    Node* deep = child(child(child(layer)));
    deep->setContentSize(Size(1280, 720));
    scroll(deep);
    int ticks = 0, touches = 0;
    deep->schedule([&](float) { ++ticks; }, "tick");
    auto* l = EventListenerTouchOneByOne::create();
    // The comma counts the touch and then returns true, which claims it for this listener.
    l->onTouchBegan = [&](Touch*, Event*) { return ++touches, true; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, deep);
    driver.step(2);
    const int ticksBefore = ticks;
    const float x = deep->getPositionX();

    layer->pauseSubtree();
    driver.step(30);
    driver.tap(Vec2(10, 10));
    EXPECT_EQ(deep->getPositionX(), x);
    EXPECT_EQ(ticks, ticksBefore);
    EXPECT_EQ(touches, 0);

    layer->resumeSubtree();
    driver.step(30);
    // After half a second of scrolling the node has moved only some 30 points left, so with its
    // width of 1280 it still covers the tapped point.
    driver.tap(Vec2(10, 10));
    EXPECT_LT(deep->getPositionX(), x);
    EXPECT_GT(ticks, ticksBefore);
    EXPECT_EQ(touches, 1);
}

TEST_F(PauseSubtreeTest, ANodeOffTheStageStaysPausedUntilItEnters) {
    RefPtr<Node> holder = Node::create();
    Node* inner = child(holder.get());
    scroll(inner);
    // Resuming has no effect while the holder is outside the running scene. Entering it is what
    // starts the scroll, with no further resume call.
    holder->resumeSubtree();
    driver.step(30);
    EXPECT_EQ(inner->getPositionX(), 0.f);
    layer->addChild(holder.get());
    driver.step(30);
    EXPECT_LT(inner->getPositionX(), 0.f);
}

}  // namespace
