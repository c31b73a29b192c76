// Scroll views in the headless driver: a drag moves the inner container within its bounds
// (bouncing past them and back when bounce is on), children go into the container and are
// clipped to the window, taps still reach the children, and a drag that starts on a child
// button is taken over.
#include "UiFixture.h"
#include "engine/core/RenderQueue.h"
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
    driver.drag(Vec2(640, 300), Vec2(660, 450), 10);
    EXPECT_FLOAT_EQ(innerY(), -585.f + 150.f);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, 0.f);

    view->setDirection(ui::ScrollView::Direction::HORIZONTAL);
    view->setInnerContainerSize(Size(600, 1000));
    view->jumpToLeft();
    driver.drag(Vec2(680, 300), Vec2(600, 400), 8);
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
    driver.drag(Vec2(640, 517), Vec2(640, 617), 5);
    EXPECT_EQ(log.phases(), (Events{"color5 BEGAN", "color5 CANCELED"}));
    EXPECT_FLOAT_EQ(innerY(), -485.f);
    // The child now spans y 577.5..657.5, above the window's top (567.5): clipped away, not hit.
    log.events.clear();
    driver.tap(Vec2(640, 600));
    EXPECT_TRUE(log.events.empty());
    driver.drag(Vec2(640, 300), Vec2(640, 420), 6);  // on no child: a plain scroll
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

}  // namespace
}  // namespace engine::test
