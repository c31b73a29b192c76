// A layer's own touch handling: off by default, on registers one single-touch listener,
// off removes it; one touch at a time, claimed as the layer's began handler answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/testing/HeadlessDriver.h"

using namespace engine;

namespace {

using Log = std::vector<std::string>;

// Records its handlers; claims a touch that begins left of x = 640.
class RecordingLayer : public Layer {
public:
    static RecordingLayer* create() { return createAutoreleased<RecordingLayer>(); }
    bool onTouchBegan(Touch* t, Event*) override {
        bool claim = t->getLocation().x < 640;
        log.push_back(std::to_string(t->getID()) + (claim ? " began" : " declined"));
        return claim;
    }
    void onTouchMoved(Touch* t, Event*) override { log.push_back(std::to_string(t->getID()) + " moved"); }
    void onTouchEnded(Touch* t, Event*) override { log.push_back(std::to_string(t->getID()) + " ended"); }
    void onTouchCancelled(Touch* t, Event*) override { log.push_back(std::to_string(t->getID()) + " cancelled"); }
    Log log;
};

struct LayerTouchTest : ::testing::Test {
    HeadlessDriver driver;
    Scene* scene = nullptr;
    RecordingLayer* layer = nullptr;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();

    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        layer = RecordingLayer::create();
        scene->addChild(layer);
        driver.step();
    }
    void down(int id, Vec2 p) { dispatcher->handleTouchesBegin({id}, {p}); }
    void up(int id, Vec2 p) { dispatcher->handleTouchesEnd({id}, {p}); }
};

TEST_F(LayerTouchTest, OffByDefaultOnRegistersOneListenerOffRemovesIt) {
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_TRUE(layer->isSwallowsTouches());
    driver.tap(Vec2(100, 100));
    EXPECT_TRUE(layer->log.empty());

    layer->setTouchEnabled(true);
    layer->setTouchEnabled(true);  // no second listener
    EXPECT_EQ(dispatcher->listenerCount(), 1u);
    driver.drag(Vec2(100, 100), Vec2(120, 100), 1);
    driver.tap(Vec2(900, 100));  // declined
    EXPECT_EQ(layer->log, (Log{"0 began", "0 moved", "0 ended", "0 declined"}));

    layer->log.clear();
    layer->setTouchEnabled(false);
    EXPECT_FALSE(dispatcher->hasListenersForTarget(layer));
    driver.tap(Vec2(100, 100));
    EXPECT_TRUE(layer->log.empty());
}

TEST_F(LayerTouchTest, OneTouchAtATime) {
    layer->setTouchEnabled(true);
    down(1, Vec2(100, 100));
    down(2, Vec2(200, 100));  // a second finger while the first is claimed: not offered
    up(2, Vec2(200, 100));
    up(1, Vec2(100, 100));
    down(3, Vec2(300, 100));  // the first has ended: the next finger is taken again
    up(3, Vec2(300, 100));
    EXPECT_EQ(layer->log, (Log{"1 began", "1 ended", "3 began", "3 ended"}));

    // A declined touch holds nothing.
    layer->log.clear();
    down(4, Vec2(900, 100));
    down(5, Vec2(100, 100));
    up(4, Vec2(900, 100));
    up(5, Vec2(100, 100));
    EXPECT_EQ(layer->log, (Log{"4 declined", "5 began", "5 ended"}));
}

TEST_F(LayerTouchTest, SwallowingDecidesWhetherWhatIsBehindSeesTheTouch) {
    int behind = 0;
    Node* back = Node::create();
    scene->addChild(back, -1);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) { return ++behind, true; };
    dispatcher->addEventListenerWithSceneGraphPriority(l, back);

    layer->setTouchEnabled(true);
    driver.tap(Vec2(100, 100));
    EXPECT_EQ(behind, 0);
    layer->setSwallowsTouches(false);
    driver.tap(Vec2(100, 100));
    EXPECT_EQ(behind, 1);
    driver.tap(Vec2(900, 100));  // declined by the layer, swallowing or not
    EXPECT_EQ(behind, 2);
}

TEST_F(LayerTouchTest, TurnedOffDuringATouchAndBackOnTakesTheNextTouch) {
    layer->setTouchEnabled(true);
    down(1, Vec2(100, 100));
    layer->setTouchEnabled(false);
    up(1, Vec2(100, 100));  // its listener is gone: no end reaches the layer
    layer->setTouchEnabled(true);
    driver.tap(Vec2(100, 100));
    EXPECT_EQ(layer->log, (Log{"1 began", "0 began", "0 ended"}));
}

TEST_F(LayerTouchTest, KeepsTakingTouchesAfterLeavingWithCleanupAndComingBack) {
    layer->setTouchEnabled(true);
    RefPtr<Layer> keep(layer);
    layer->removeFromParentAndCleanup(true);
    scene->addChild(layer);
    driver.tap(Vec2(100, 100));
    EXPECT_EQ(layer->log, (Log{"0 began", "0 ended"}));
    EXPECT_EQ(dispatcher->listenerCount(), 1u);
}

}  // namespace
