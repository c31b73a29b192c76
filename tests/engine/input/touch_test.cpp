/*
 * Sends touches, key releases and custom events through the event dispatcher and posts
 * notifications, then checks who hears them and in what order. Most tests place named boxes in a
 * scene; their listeners write to a shared log, which is compared as a whole, so an extra, missing
 * or misplaced call fails. A listener that claims a touch when it begins gets the moves and the
 * end of that touch. Claims are also checked against nodes and listeners that are paused, disabled
 * or removed while a touch is down.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/NotificationCenter.h"
#include "engine/testing/HeadlessDriver.h"

using namespace engine;

namespace {

struct TouchTest : ::testing::Test {
    HeadlessDriver driver;
    Scene* scene = nullptr;
    std::vector<std::string> log;
    // A plain pointer that keeps nothing alive; a test that removes the listener and still wants
    // to read it has to hold its own reference.
    EventListenerTouchOneByOne* lastListener = nullptr;  // of the last box made

    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }

    // A 100x100 box at (x, y) (bottom-left) whose listener claims touches inside it.
    Node* box(const std::string& name, float x, float y, int z, bool swallow, Node* parent = nullptr) {
        Node* n = Node::create();
        n->setName(name);
        n->setContentSize(Size(100, 100));
        n->setPosition(x, y);
        (parent ? parent : scene)->addChild(n, z);
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, n](Touch* t, Event* e) {
            EXPECT_EQ(e->getCurrentTarget(), n);
            // The touch is converted to the node's own space, so the same 0..100 test works
            // wherever the box stands and whatever its parent.
            Vec2 p = n->convertToNodeSpace(t->getLocation());
            bool hit = Rect(0, 0, 100, 100).containsPoint(p);
            log.push_back(n->getName() + (hit ? " began" : " declined"));
            return hit;
        };
        l->onTouchMoved = [this, n](Touch*, Event*) { log.push_back(n->getName() + " moved"); };
        l->onTouchEnded = [this, n](Touch*, Event*) { log.push_back(n->getName() + " ended"); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        lastListener = l;
        return n;
    }
};

using Log = std::vector<std::string>;

TEST_F(TouchTest, FrontMostIsAskedFirstAndSwallowingHidesTheTouchFromWhatIsBehind) {
    box("back", 0, 0, 0, true);
    box("front", 50, 50, 1, true);
    // (75, 75) lies in both boxes, as back covers 0..100 and front 50..150 on each axis. Silence
    // from back is therefore due to swallowing and not to a miss.
    driver.tap(Vec2(75, 75));
    EXPECT_EQ(log, (Log{"front began", "front ended"}));
}

TEST_F(TouchTest, DeclinedTouchReachesWhatLiesBehind) {
    box("back", 0, 0, 0, true);
    box("front", 50, 50, 1, true);
    // (20, 20) is outside front. Front is set to swallow, but that takes effect only for a touch
    // it claims.
    driver.tap(Vec2(20, 20));
    EXPECT_EQ(log, (Log{"front declined", "back began", "back ended"}));
}

TEST_F(TouchTest, OrderOfArrivalBreaksEqualZAndChildrenDrawOverParents) {
    Node* parent = box("parent", 0, 0, 0, false);
    box("child", 0, 0, 0, false, parent);
    box("later", 0, 0, 0, false);  // same z as parent, arrived later: in front of it and its child
    driver.tap(Vec2(10, 10));
    // None of the boxes swallows, so all three claim the touch, and its end is delivered in the
    // same order as its beginning.
    EXPECT_EQ(log, (Log{"later began", "child began", "parent began", "later ended", "child ended", "parent ended"}));
}

TEST_F(TouchTest, MovedAndEndedGoToTheClaimerOnly) {
    box("a", 0, 0, 0, false);
    box("b", 200, 0, 0, false);
    // The drag ends at x = 250, inside b (200..300). Since b declined the touch at its start, it
    // hears nothing more of it, and both moves go to a.
    driver.drag(Vec2(10, 10), Vec2(250, 10), 2);
    // b arrived later, so it is in front and asked first
    EXPECT_EQ(log, (Log{"b declined", "a began", "a moved", "a moved", "a ended"}));
}

TEST_F(TouchTest, ListenersOfNodesOffStageArePausedAndRemovedWithCleanup) {
    Node* n = box("n", 0, 0, 0, true);
    // Holds the node while it is off the stage, when the scene no longer does.
    RefPtr<Node> keep(n);
    // Without cleanup the listener stays registered but paused, and adding the node again wakes
    // it. With cleanup, further down, it is removed for good, and the returning node hears
    // nothing.
    n->removeFromParentAndCleanup(false);
    driver.tap(Vec2(10, 10));
    EXPECT_TRUE(log.empty());
    scene->addChild(n);
    driver.tap(Vec2(10, 10));
    EXPECT_EQ(log, (Log{"n began", "n ended"}));
    log.clear();
    n->removeFromParentAndCleanup(true);
    EXPECT_FALSE(Director::getInstance()->getEventDispatcher()->hasListenersForTarget(n));
    scene->addChild(n);
    driver.tap(Vec2(10, 10));
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchTest, FixedPriorityBelowZeroComesBeforeTheSceneGraph) {
    box("node", 0, 0, 0, true);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch*, Event*) {
        log.push_back("fixed began");
        // Declining lets the touch go on to the scene graph, so the log shows both listeners and
        // their order.
        return false;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, -1);
    driver.tap(Vec2(10, 10));
    EXPECT_EQ(log, (Log{"fixed began", "node began", "node ended"}));
}

TEST_F(TouchTest, ListenerRemovedInsideItsHandlerIsSafe) {
    Node* n = box("n", 0, 0, 0, true);
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [&](Touch*, Event*) {
        // The node loses its place in the scene while one of its own listeners is still running.
        // The dispatcher has to get through the rest of the touch with that listener's target
        // gone.
        n->removeFromParent();
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    WeakHandle<Node> weak(n);
    driver.tap(Vec2(10, 10));
    // The test holds just a weak handle, so null shows that the node was destroyed by the end of
    // the tap and that the dispatcher did not keep it.
    EXPECT_EQ(weak.get(), nullptr);
}

TEST_F(TouchTest, KeyboardReleaseAndCustomEventsAndNotifications) {
    EventKeyboard::KeyCode released = EventKeyboard::KeyCode::KEY_NONE;
    Node* n = Node::create();
    scene->addChild(n);
    auto* k = EventListenerKeyboard::create();
    k->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) { released = code; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, n);
    driver.keyRelease(EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(released, EventKeyboard::KeyCode::KEY_BACK);

    int custom = 0;
    Director::getInstance()->getEventDispatcher()->addCustomEventListener("ping", [&](EventCustom*) { ++custom; });
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("ping");
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("other");
    EXPECT_EQ(custom, 1);

    auto* nc = NotificationCenter::getInstance();
    int seen = 0;
    // The weights tell the outcomes apart: a post without an object adds 1 and one with an object
    // would add 100. A final 1 means one delivery with null, and none after the observers were
    // removed.
    nc->addObserver(n, [&](Ref* obj) { seen += obj == nullptr ? 1 : 100; }, "resumeClip");
    nc->postNotification("resumeClip");
    nc->removeAllObservers(n);
    nc->postNotification("resumeClip");
    EXPECT_EQ(seen, 1);
}

// A claim ends with its touch whatever happened to its listener meanwhile; a later touch
// (whose Touch object may well sit at the freed one's address) never reaches the old claimer.
TEST_F(TouchTest, NoClaimOutlivesItsTouch) {
    struct Case {
        const char* name;
        std::function<void(Node*, EventListenerTouchOneByOne*)> during;  // while the touch is down
        std::function<void(Node*)> after;                                  // once it has ended
        Log later;                                                         // what a new touch gives
    };
    const Log onOther = {"other began", "other moved", "other moved", "other ended"};
    Log askedFirst = onOther;
    // In the paused case the sprite comes back with its listener, at z 1 in front of the other
    // box. It is asked first and declines, because x = 350 is outside its 0..100.
    askedFirst.insert(askedFirst.begin(), "sprite declined");
    const Case cases[] = {
        {"node off the stage (listener paused), then back",
         [](Node* n, EventListenerTouchOneByOne*) {
             // This reference carries the node from one step to the next while it is off the
             // stage. The matching release comes after the scene has taken the node back.
             n->retain();
             n->removeFromParentAndCleanup(false);
         },
         [this](Node* n) {
             scene->addChild(n, 1);
             n->release();
         },
         askedFirst},
        {"listener disabled", [](Node*, EventListenerTouchOneByOne* l) { l->setEnabled(false); }, [](Node*) {},
         onOther},
        {"listener removed",
         [](Node*, EventListenerTouchOneByOne* l) {
             Director::getInstance()->getEventDispatcher()->removeEventListener(l);
         },
         [](Node*) {}, onOther},
    };
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Listeners and nodes from the previous case would otherwise answer this one's touches
        // too.
        dispatcher->removeAllEventListeners();
        scene->removeAllChildren();
        log.clear();
        Node* n = box("sprite", 0, 0, 1, true);
        // Keeps the listener readable after the case that removes it from the dispatcher.
        RefPtr<EventListenerTouchOneByOne> claimer = lastListener;
        box("other", 300, 0, 0, true);
        driver.press(Vec2(50, 50));
        ASSERT_EQ(log, (Log{"sprite began"}));
        EXPECT_EQ(claimer->getClaimedTouchCount(), 1u);
        c.during(n, claimer.get());
        driver.release(Vec2(50, 50));
        // The count must fall to zero at the release even if the listener could not be told of the
        // end. A claim left behind could match a later touch.
        EXPECT_EQ(claimer->getClaimedTouchCount(), 0u);
        c.after(n);
        // Drops whatever the first touch logged, so the comparison covers the new touch alone.
        log.clear();
        driver.drag(Vec2(350, 50), Vec2(360, 50), 2);  // a new touch, on the other box
        EXPECT_EQ(log, c.later);
    }
}

}  // namespace
