// Scroll views in the headless driver: a drag moves the inner container within its bounds
// (bouncing past them and back when bounce is on), children go into the container and are
// clipped to the window, taps still reach the children, and a drag that starts on a child
// button is taken over.
#include <algorithm>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/core/RenderQueue.h"
#include "engine/gfx/ClippingNode.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"

namespace engine::test {
namespace {

struct ScrollViewTest : UiTest {
    ui::ScrollView* view = nullptr;

    // A vertical 100 x 415 window at (590, 152.5)..(690, 567.5) over a 100 x 1000 container.
    void SetUp() override {
        UiTest::SetUp();
        flatFrame("item.png", 80, 80, Color4B(255, 255, 0, 255));
        view = ui::ScrollView::create();
        view->setName("scView");
        view->setDirection(ui::ScrollView::Direction::VERTICAL);
        view->setContentSize(Size(100, 415));
        view->setInnerContainerSize(Size(100, 1000));
        view->setPosition(640, 360);
        scene->addChild(view, 9);
    }
    float innerY() const { return view->getInnerContainerPosition().y; }
    // A drag whose finger rests (0.2 s) before it is lifted: the list does not fling.
    void dragAndHold(Vec2 a, Vec2 b, int frames) {
        driver.press(a);
        driver.step();
        for (int i = 1; i <= frames; ++i) {
            driver.move(a + (b - a) * (float(i) / frames));
            driver.step();
        }
        driver.step(12);
        driver.release(b);
        driver.step();
    }
    // A button at container point (50, y).
    ui::Button* item(const std::string& name, float y) {
        auto* b = ui::Button::create("item.png", "item.png", "item.png", ui::Widget::TextureResType::PLIST);
        b->setName(name);
        b->setPosition(50, y);
        b->addTouchEventListener(log.callback());
        view->addChild(b);
        return b;
    }
};

TEST_F(ScrollViewTest, StartsAtTheTopAndChildrenGoIntoTheContainer) {
    EXPECT_FLOAT_EQ(innerY(), 415.f - 1000.f);
    auto* b = item("color1", 950);
    EXPECT_EQ(b->getParent(), view->getInnerContainer());
    EXPECT_EQ(driver.findPath("scView/*/color1"), b);
    view->jumpToBottom();
    EXPECT_FLOAT_EQ(innerY(), 0.f);
    view->jumpToPercentVertical(50);
    EXPECT_FLOAT_EQ(innerY(), -292.5f);
    view->jumpToTop();
    EXPECT_FLOAT_EQ(innerY(), -585.f);
    view->removeChild(b);
    EXPECT_EQ(view->getInnerContainer()->getChildrenCount(), 0u);
}

TEST_F(ScrollViewTest, DragMovesTheContainerAlongTheDirectionOnly) {
    dragAndHold(Vec2(640, 300), Vec2(660, 450), 10);
    EXPECT_FLOAT_EQ(innerY(), -585.f + 150.f);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, 0.f);

    view->setDirection(ui::ScrollView::Direction::HORIZONTAL);
    view->setInnerContainerSize(Size(600, 1000));
    view->jumpToLeft();
    dragAndHold(Vec2(680, 300), Vec2(600, 400), 8);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, -80.f);
    EXPECT_FLOAT_EQ(innerY(), -435.f);
}

TEST_F(ScrollViewTest, ContainerStaysInsideItsBounds) {
    driver.drag(Vec2(640, 200), Vec2(640, 1000), 10);  // far past the bottom end
    EXPECT_FLOAT_EQ(innerY(), 0.f);
    driver.drag(Vec2(640, 550), Vec2(640, -500), 10);
    EXPECT_FLOAT_EQ(innerY(), -585.f);
}

TEST_F(ScrollViewTest, WithBounceItOvershootsAndSpringsBack) {
    view->setBounceEnabled(true);
    driver.press(Vec2(640, 500));
    driver.move(Vec2(640, 400));
    driver.move(Vec2(640, 300));  // 200 down from the top end: half of it past the bound
    EXPECT_FLOAT_EQ(innerY(), -685.f);
    driver.release(Vec2(640, 300));
    driver.step();
    EXPECT_LT(innerY(), -585.f);
    driver.advance(1.f);
    EXPECT_FLOAT_EQ(innerY(), -585.f);
}

TEST_F(ScrollViewTest, TapOnAChildButtonReachesIt) {
    item("color5", 950);  // world y = 360 - 207.5 - 585 + 950 = 517.5
    driver.tap(Vec2(640, 517));
    EXPECT_EQ(log.phases(), (Events{"color5 BEGAN", "color5 ENDED"}));
    log.events.clear();
    driver.drag(Vec2(640, 517), Vec2(643, 521), 2);  // a few points: still a tap
    EXPECT_EQ(log.phases(), (Events{"color5 BEGAN", "color5 ENDED"}));
    EXPECT_FLOAT_EQ(innerY(), -585.f);
}

TEST_F(ScrollViewTest, DragStartedOnAChildScrollsAndCancelsTheChild) {
    item("color5", 950);  // world y 517.5
    dragAndHold(Vec2(640, 517), Vec2(640, 617), 5);
    EXPECT_EQ(log.phases(), (Events{"color5 BEGAN", "color5 CANCELED"}));
    EXPECT_FLOAT_EQ(innerY(), -485.f);
    // The child now spans y 577.5..657.5, above the window's top (567.5): clipped away, not hit.
    log.events.clear();
    driver.tap(Vec2(640, 600));
    EXPECT_TRUE(log.events.empty());
    dragAndHold(Vec2(640, 300), Vec2(640, 420), 6);  // on no child: a plain scroll
    EXPECT_FLOAT_EQ(innerY(), -365.f);
}

TEST_F(ScrollViewTest, PlainTouchNodesInsideStillGetTaps) {
    // A node with its own single-touch listener inside the list (as the game's touch sprites).
    Node* plain = Node::create();
    plain->setContentSize(Size(80, 80));
    plain->setPosition(10, 900);  // world y 467.5..547.5
    view->addChild(plain);
    int taps = 0;
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [plain](Touch* t, Event*) {
        return Rect(0, 0, 80, 80).containsPoint(plain->convertToNodeSpace(t->getLocation()));
    };
    l->onTouchEnded = [&taps](Touch*, Event*) { ++taps; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, plain);
    driver.tap(Vec2(640, 500));
    EXPECT_EQ(taps, 1);
}

TEST_F(ScrollViewTest, SwallowingAndTouchEnabledDecideWhatIsBehindSees) {
    int behind = 0;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&behind](Touch*, Event*) { ++behind; return true; };
    Node* back = Node::create();
    scene->addChild(back, 0);
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, back);

    driver.tap(Vec2(640, 360));
    EXPECT_EQ(behind, 0);
    view->setSwallowTouches(false);
    driver.tap(Vec2(640, 360));
    EXPECT_EQ(behind, 1);
    view->setTouchEnabled(false);
    driver.drag(Vec2(640, 300), Vec2(640, 400), 4);
    EXPECT_EQ(behind, 2);
    EXPECT_FLOAT_EQ(innerY(), -585.f);
}

TEST_F(ScrollViewTest, ChildrenAreDrawnInsideAClipRegionOfTheWindow) {
    item("color1", 950);
    RenderQueue q;
    scene->visit(q, AffineTransform::identity(), true);
    const auto& c = q.commands();
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].type, DrawCommand::Type::StencilBegin);
    EXPECT_EQ(c[1].shader, ShaderKind::Solid);  // the window's rectangle
    EXPECT_EQ(c[2].type, DrawCommand::Type::StencilApply);
    EXPECT_EQ(c[3].type, DrawCommand::Type::Triangles);  // the button
    EXPECT_EQ(c[4].type, DrawCommand::Type::StencilEnd);
    const Vertex& bl = q.vertices()[q.indices()[c[1].firstIndex]];
    EXPECT_FLOAT_EQ(bl.x, 590.f);
    EXPECT_FLOAT_EQ(bl.y, 152.5f);
}

TEST_F(ScrollViewTest, AFastDragFlingsSlowsDownAndStopsAtTheEnd) {
    struct Case {
        const char* name;
        bool bounce;
        float up;     // points the finger moves up, in 2 moves
        bool fling;
        bool reachesEnd;
    };
    const Case cases[] = {
        {"short fling stops inside", false, 30, true, false},
        {"long fling stops at the end", false, 100, true, true},
        {"long fling with bounce overshoots and springs back", true, 100, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->setBounceEnabled(c.bounce);
        view->jumpToTop();
        driver.drag(Vec2(640, 300), Vec2(640, 300 + c.up), 2);  // lifted while moving
        const float released = -585.f + c.up;
        EXPECT_EQ(view->isFlinging(), c.fling);
        float last = innerY(), lastSpeed = 1e9f, highest = last;
        int frames = 0;
        while (view->isFlinging() && frames < 600) {
            driver.step();
            const float speed = innerY() - last;
            EXPECT_LE(speed, lastSpeed + 1e-3f);  // never speeds up
            lastSpeed = speed;
            last = innerY();
            highest = std::max(highest, last);
            ++frames;
        }
        driver.advance(1.f);  // a spring back, if any
        EXPECT_FALSE(view->isFlinging());
        EXPECT_GT(frames, 5);
        if (c.reachesEnd) {
            EXPECT_FLOAT_EQ(innerY(), 0.f);
            if (c.bounce) EXPECT_GT(highest, 0.f);
            else EXPECT_LE(highest, 0.f);
        } else {
            EXPECT_GT(innerY(), released + 40.f);  // it went on after the release...
            EXPECT_LT(innerY(), -100.f);           // ...and stopped well before the end
        }
    }
    // A drag whose finger rests before the release does not fling.
    view->jumpToTop();
    dragAndHold(Vec2(640, 300), Vec2(640, 400), 2);
    EXPECT_FALSE(view->isFlinging());
    EXPECT_FLOAT_EQ(innerY(), -485.f);
}

TEST_F(ScrollViewTest, ATouchThatCatchesAMovingListStopsItAndIsNoTap) {
    item("color5", 700);  // world y 267.5 while the list is at the top
    driver.drag(Vec2(640, 170), Vec2(640, 200), 2);  // below the button: a short fling up
    ASSERT_TRUE(view->isFlinging());
    driver.step(3);
    log.events.clear();
    // Tap the button wherever it is now.
    Node* button = view->getChildByName("color5");
    const Vec2 at = HeadlessDriver::centerOf(button);
    driver.press(at);
    EXPECT_FALSE(view->isFlinging());
    const float caught = innerY();
    driver.step();
    driver.release(at);
    driver.step(10);
    EXPECT_FLOAT_EQ(innerY(), caught);
    EXPECT_EQ(log.phases(), (Events{"color5 BEGAN", "color5 CANCELED"}));
    log.events.clear();
    driver.tap(HeadlessDriver::centerOf(button));  // the list is still: a tap again
    EXPECT_EQ(log.phases(), (Events{"color5 BEGAN", "color5 ENDED"}));
}

TEST_F(ScrollViewTest, LookupByNameAndTagAlsoSearchesTheInnerContainer) {
    auto* b = item("color86", 800);
    b->setTag(86);
    Node* asNode = view;
    EXPECT_EQ(asNode->getChildByName("color86"), b);
    EXPECT_EQ(asNode->getChildByTag(86), b);
    EXPECT_EQ(asNode->getChildByName("nothing"), nullptr);
}

// The catalog's set-up: a list centred on its point, items hung from their top edge at
// scale 1.25, parked far away and brought back with its offset kept.
TEST_F(ScrollViewTest, TapReachesAnItemDragScrollsAndAParkedListKeepsItsOffset) {
    view->setAnchorPoint(Vec2(0.5f, 0.5f));
    view->setInnerContainerSize(Size(100, 103.75f * 10));
    view->setBounceEnabled(true);
    std::vector<ui::Button*> items;
    for (int p = 1; p <= 10; ++p) {
        auto* b = item("color" + std::to_string(p), (0.992f - (p - 1) / 10.f) * 1037.5f);
        b->setAnchorPoint(Vec2(0.5f, 1.f));
        b->setScale(1.25f);
        items.push_back(b);
    }
    driver.tap(HeadlessDriver::centerOf(items[1]));
    EXPECT_EQ(log.phases(), (Events{"color2 BEGAN", "color2 ENDED"}));

    log.events.clear();
    const Vec2 from = HeadlessDriver::centerOf(items[2]);
    dragAndHold(from, from + Vec2(0, 200), 8);
    EXPECT_EQ(log.phases(), (Events{"color3 BEGAN", "color3 CANCELED"}));
    const float offset = innerY();
    EXPECT_NEAR(offset, 415.f - 1037.5f + 200.f, 1e-3f);

    view->setPosition(640 - 2 * 1280, 360 - 2 * 720);  // parked
    driver.step(5);
    view->setPosition(640, 360);
    EXPECT_FLOAT_EQ(innerY(), offset);
    log.events.clear();
    driver.tap(HeadlessDriver::centerOf(items[4]));
    EXPECT_EQ(log.phases(), (Events{"color5 BEGAN", "color5 ENDED"}));
}

TEST_F(ScrollViewTest, AnItemTakenAwayDuringATouchLeavesTheListAndItWorking) {
    ui::Button* b = item("color5", 950);  // world y 517.5
    item("color6", 850);                  // world y 417.5
    RefPtr<ui::Button> keep(b);
    driver.press(Vec2(640, 517));
    b->removeFromParentAndCleanup(false);  // its touch now ends unseen by it and the list
    driver.release(Vec2(640, 517));
    view->addChild(b);
    log.events.clear();
    dragAndHold(Vec2(640, 300), Vec2(640, 340), 4);  // the list still scrolls
    EXPECT_FLOAT_EQ(innerY(), -545.f);
    driver.tap(Vec2(640, 557));  // and both items still take taps
    driver.tap(Vec2(640, 457));
    EXPECT_EQ(log.phases(), (Events{"color5 BEGAN", "color5 ENDED", "color6 BEGAN", "color6 ENDED"}));
}

// What the driver says a player sees of a node: the window of a scroll view that clips,
// a clipping node's stencil and the screen's edge cut it; a finger hits it where it shows.
TEST_F(ScrollViewTest, TheDriverSeesWhatTheWindowClipsAndWhatLiesOffTheScreen) {
    using Hidden = HeadlessDriver::Sight::Hidden;
    // the container is at the top: container y 950 is at 517.5 in the scene
    auto* shown = item("shown", 950);
    auto* cut = item("cut", 580);      // 107.5..187.5 against the window's 152.5..567.5
    auto* below = item("below", 300);  // wholly under the window, and under the screen
    struct Case {
        Node* node;
        Hidden hidden;
        Vec2 point;
    } cases[] = {
        {shown, Hidden::NONE, Vec2(640, 517.5f)},
        {cut, Hidden::NONE, Vec2(640, 170.f)},  // the middle of the part in the window
        {below, Hidden::CLIPPED, Vec2()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node->getName());
        const HeadlessDriver::Sight sight = HeadlessDriver::sightOf(c.node);
        EXPECT_EQ(sight.hidden, c.hidden);
        if (c.hidden == Hidden::NONE) {
            EXPECT_EQ(sight.point, c.point);
        }
    }
    // without clipping, only the screen's edge hides it
    view->setClippingEnabled(false);
    EXPECT_EQ(HeadlessDriver::sightOf(below).hidden, Hidden::OFFSCREEN);
    EXPECT_EQ(HeadlessDriver::sightOf(cut).point, Vec2(640, 147.5f));
    EXPECT_STREQ(HeadlessDriver::hiddenName(Hidden::OFFSCREEN), "offscreen");

    // a clipping node shows its children only within its stencil, unless inverted
    auto* stencil = Sprite::createWithSpriteFrameName("item.png");  // 80 x 80 about (0, 0)
    auto* clip = ClippingNode::create(stencil);
    clip->setPosition(200, 200);
    scene->addChild(clip);
    auto* inside = Sprite::createWithSpriteFrameName("item.png");
    auto* outside = Sprite::createWithSpriteFrameName("item.png");
    outside->setPosition(300, 0);
    clip->addChild(inside);
    clip->addChild(outside);
    EXPECT_EQ(HeadlessDriver::sightOf(inside).hidden, Hidden::NONE);
    EXPECT_EQ(HeadlessDriver::sightOf(outside).hidden, Hidden::CLIPPED);
    clip->setInverted(true);
    EXPECT_EQ(HeadlessDriver::sightOf(outside).hidden, Hidden::NONE);
    outside->setPosition(1200, 0);  // past the screen's right edge
    EXPECT_EQ(HeadlessDriver::sightOf(outside).hidden, Hidden::OFFSCREEN);
}

// Fingers are told apart: a button outside the list is tapped by a second finger while the
// first drags the list, and each gets its own touch.
TEST_F(ScrollViewTest, ASecondFingerTapsAButtonWhileTheFirstDragsTheList) {
    auto* b = ui::Button::create("item.png", "item.png", "item.png", ui::Widget::TextureResType::PLIST);
    b->setName("aside");
    b->setPosition(1000, 360);
    b->addTouchEventListener(log.callback());
    scene->addChild(b);
    const float top = innerY();
    driver.press(0, Vec2(640, 300));
    driver.step();
    driver.move(0, Vec2(640, 340));
    driver.step();
    driver.press(1, Vec2(1000, 360));
    EXPECT_TRUE(driver.isPressed(0));
    EXPECT_TRUE(driver.isPressed(1));
    driver.step();
    driver.move(0, Vec2(640, 400));
    driver.step();
    driver.release(1, Vec2(1000, 360));
    driver.step();
    EXPECT_EQ(log.phases(), (Events{"aside BEGAN", "aside ENDED"}));
    EXPECT_FLOAT_EQ(innerY(), top + 100.f) << "the list followed the first finger";
    EXPECT_TRUE(view->isDragging());
    driver.release(0, Vec2(640, 400));
    EXPECT_FALSE(driver.isPressed(0));
}

}  // namespace
}  // namespace engine::test
