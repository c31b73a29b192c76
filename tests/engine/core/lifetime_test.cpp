/*
 * Checks who keeps scenes and nodes alive, how the node tree orders and transforms its children,
 * and when functions posted to the main thread run. A created object is first held by a pool that
 * lets go at the end of the frame; after that it needs a parent, the director or a RefPtr. Scene
 * changes and posted functions likewise wait for a frame, so the tests act first, then step the
 * driver, then look at the result. Weak handles and live counts make the destruction visible.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessDriver.h"

using namespace engine;

namespace {

// Scene that counts its living instances. The count is static and no test resets it, so a test
// that expects 1 also relies on the scenes of earlier tests being gone.
struct Tracked : Scene {
    static int alive;
    Tracked() { ++alive; }
    ~Tracked() override { --alive; }
    static Tracked* create() {
        auto* s = new Tracked();
        s->init();
        // Hands the first reference to the pool: a scene that nobody takes over by the end of the
        // frame is destroyed.
        s->autorelease();
        return s;
    }
};
int Tracked::alive = 0;

TEST(SceneLifetime, ReplacementLeavesExactlyOneSceneAliveAndDestroysTheOldOnesNodes) {
    HeadlessDriver driver;
    Tracked* first = Tracked::create();
    Node* child = Node::create();
    first->addChild(child);
    WeakHandle<Node> weakChild(child);
    Director::getInstance()->runWithScene(first);
    driver.step(2);
    EXPECT_EQ(Tracked::alive, 1);

    Director::getInstance()->replaceScene(Tracked::create());
    // replaceScene only notes the new scene; the swap waits for the next frame, so the running
    // scene is not destroyed under code that is still using it.
    EXPECT_TRUE(Director::getInstance()->hasPendingScene());
    driver.step(1);
    // One alive means that the old scene was destroyed and the new one was kept. The old scene's
    // child has gone with it, as nothing else held it.
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_EQ(weakChild.get(), nullptr);
    EXPECT_NE(Director::getInstance()->getRunningScene(), nullptr);
}

TEST(SceneLifetime, TwoReplacementsInOneFrameKeepTheLast) {
    HeadlessDriver driver;
    Director::getInstance()->runWithScene(Tracked::create());
    driver.step(1);
    Tracked* b = Tracked::create();
    Tracked* c = Tracked::create();
    Director::getInstance()->replaceScene(b);
    Director::getInstance()->replaceScene(c);
    driver.step(1);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), c);
    // Scene b never ran, yet it must be freed as well: of the three scenes created only c remains.
    EXPECT_EQ(Tracked::alive, 1);
}

TEST(WeakHandle, ReadsNullAfterRemovalWithCleanupAndStaysWhileRetained) {
    HeadlessDriver driver;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Node* parent = Node::create();
    Node* kid = Node::create();
    parent->addChild(kid);
    scene->addChild(parent);
    WeakHandle<Node> weakParent(parent), weakKid(kid);
    driver.step(1);  // the pool lets go of the new nodes; only the tree holds them now
    {
        // Only the kid is held, so removing the parent destroys the parent at once. The surviving
        // kid must have its parent link cleared, or getParent would return a dangling pointer. The
        // end of this block drops the last reference to the kid.
        RefPtr<Node> hold(kid);
        parent->removeFromParent();
        EXPECT_EQ(weakParent.get(), nullptr);
        EXPECT_EQ(weakKid.get(), kid);
        EXPECT_EQ(kid->getParent(), nullptr);
    }
    EXPECT_EQ(weakKid.get(), nullptr);
    EXPECT_FALSE(weakKid);
}

TEST(AutoreleasePool, CreatedButUnattachedNodesAreFreedAtTheEndOfTheFrame) {
    HeadlessDriver driver;
    Director::getInstance()->runWithScene(Scene::create());
    driver.step(1);
    // The baseline is taken after a frame, when the pool has already let go of what was created
    // before, so the difference comes from the two nodes below alone.
    long before = Node::liveNodes();
    Node::create();
    Node::create();
    EXPECT_EQ(Node::liveNodes(), before + 2);
    driver.step(1);
    EXPECT_EQ(Node::liveNodes(), before);
}

TEST(NodeTree, ZOrderThenArrivalAndLookups) {
    HeadlessDriver driver;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    // The third argument is a name when it is text and a tag when it is a number. Nodes a and c
    // share order 2, so the one added first stays in front of the other in the list.
    scene->addChild(a, 2, "a");
    scene->addChild(b, -1, 5);
    scene->addChild(c, 2, "c");
    scene->sortAllChildren();
    ASSERT_EQ(scene->getChildren().size(), 3u);
    EXPECT_EQ(scene->getChildren()[0], b);
    EXPECT_EQ(scene->getChildren()[1], a);
    EXPECT_EQ(scene->getChildren()[2], c);
    EXPECT_EQ(scene->getChildByName("c"), c);
    EXPECT_EQ(scene->getChildByTag(5), b);
    a->setLocalZOrder(3);
    // The tests sort explicitly before reading the list, because a changed order value is only
    // sure to show in getChildren after sorting.
    scene->sortAllChildren();
    EXPECT_EQ(scene->getChildren()[2], a);
}

TEST(NodeTree, SpacesRoundTripThroughRotationScaleAnchorAndMirroring) {
    HeadlessDriver driver;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Node* outer = Node::create();
    outer->setContentSize(Size(200, 100));
    outer->setAnchorPoint(Vec2(0.5f, 0.5f));
    outer->setPosition(640, 360);
    outer->setRotation(90.f);
    outer->setScale(2.f);
    Node* inner = Node::create();
    inner->setPosition(10, 20);
    inner->setFlippedX(true);
    inner->setContentSize(Size(10, 10));
    outer->addChild(inner);
    scene->addChild(outer);
    // centre of outer is at (100, 50) in its own space -> world (640, 360)
    Vec2 c = outer->convertToWorldSpace(Vec2(100, 50));
    EXPECT_NEAR(c.x, 640.f, 1e-3);
    EXPECT_NEAR(c.y, 360.f, 1e-3);
    // clockwise rotation by 90: +x of the node points down the screen
    Vec2 right = outer->convertToWorldSpace(Vec2(110, 50));
    // The point lies 10 to the right of the centre. Scaled by 2 and turned to point down, this
    // becomes 20 below it: 360 - 20 = 340, as y grows upwards.
    EXPECT_NEAR(right.x, 640.f, 1e-3);
    EXPECT_NEAR(right.y, 340.f, 1e-3);
    Vec2 w = inner->convertToWorldSpace(Vec2(3, 4));
    Vec2 back = inner->convertToNodeSpace(w);
    EXPECT_NEAR(back.x, 3.f, 1e-3);
    EXPECT_NEAR(back.y, 4.f, 1e-3);
    // mirrored: +x of inner points along -x of outer
    Vec2 o = outer->convertToNodeSpace(inner->convertToWorldSpace(Vec2(5, 0)));
    // Inner sits at x = 10, so its point 5 lands at 10 - 5 = 5; without the flip it would be at
    // 15.
    EXPECT_NEAR(o.x, 5.f, 1e-3);
}

TEST(NodeTree, OpacityAndColourCascadeOnlyWhenEnabled) {
    HeadlessDriver driver;
    Node* parent = Node::create();
    Node* kid = Node::create();
    parent->addChild(kid);
    parent->setOpacity(128);
    EXPECT_EQ(kid->getDisplayedOpacity(), 255);
    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(kid->getDisplayedOpacity(), 128);
    kid->setOpacity(128);
    // Opacities multiply as fractions of 255: 128 * 128 / 255 = 64.25, read as 64.
    EXPECT_EQ(kid->getDisplayedOpacity(), 64);
    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 0, 0));
    EXPECT_EQ(kid->getDisplayedColor(), Color3B(255, 0, 0));
}

TEST(MainThreadQueue, FunctionsPostedFromOtherThreadsRunOnTheMainThreadAtTheNextFrame) {
    HeadlessDriver driver;
    Director::getInstance()->runWithScene(Scene::create());
    const auto mainId = std::this_thread::get_id();
    constexpr int kThreads = 4, kEach = 500;
    // Atomic because a function run on the wrong thread would count here, possibly at the same
    // time as others. The plain counter ran is enough for functions that run one after another on
    // the main thread.
    std::atomic<int> offMain{0};
    int ran = 0;  // main thread only
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i)
                runOnMainThread([&] {
                    if (std::this_thread::get_id() != mainId) offMain++;
                    ++ran;
                });
        });
    // Joining first means that all 4 * 500 functions are queued before the step, so a single frame
    // must run 2000 of them.
    for (auto& th : threads) th.join();
    EXPECT_EQ(ran, 0);
    driver.step(1);
    EXPECT_EQ(ran, kThreads * kEach);
    EXPECT_EQ(offMain.load(), 0);
}

TEST(MainThreadQueue, PostedWhileDrainingRunsNextFrameAndStoppedAnimationRunsNothing) {
    HeadlessDriver driver;
    Director::getInstance()->runWithScene(Scene::create());
    int a = 0, b = 0;
    runOnMainThread([&] {
        ++a;
        // A function posted while the queue is being drained waits for the next frame; otherwise
        // one that posts itself again would keep the frame from ending.
        runOnMainThread([&] { ++b; });
    });
    driver.step(1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    Director::getInstance()->stopAnimation();
    driver.step(3);
    // The stopped frames do not drop the waiting function either: it runs in the first frame after
    // the restart.
    EXPECT_EQ(b, 0);
    Director::getInstance()->startAnimation();
    driver.step(1);
    EXPECT_EQ(b, 1);
}

}  // namespace
