// A scroll view's children on the headless surface: shown inside its window only.
#include "support/RenderFixture.h"

#include "engine/gfx/Sprite.h"
#include "engine/ui/ScrollView.h"

namespace engine::test {
namespace {

bool sameColor(const Rgba& a, const Rgba& b) { return near(a, b); }

class ScrollViewPixels : public RenderTest {};

TEST_F(ScrollViewPixels, ChildrenAreClippedToTheWindowAndFollowTheContainer) {
    auto* view = ui::ScrollView::create();
    view->setContentSize(Size(100, 200));
    view->setInnerContainerSize(Size(100, 600));
    view->setAnchorPoint(Vec2(0, 0));
    view->setPosition(600, 300);  // window x 600..700, y 300..500
    auto* tall = Sprite::createWithTexture(solidTexture(300, 600, {0, 255, 0, 255}));
    tall->setAnchorPoint(Vec2(0, 0));
    view->addChild(tall);  // wider than the window and as tall as the container
    scene->addChild(view);
    frame();
    EXPECT_PRED2(sameColor, at(650, 400), (Rgba{0, 255, 0, 255}));
    EXPECT_PRED2(sameColor, at(750, 400), (Rgba{0, 0, 0, 255}));  // the sprite, beside the window
    EXPECT_PRED2(sameColor, at(650, 250), (Rgba{0, 0, 0, 255}));  // the sprite, below the window
    view->jumpToBottom();  // the sprite now reaches 600 above the window's bottom
    frame();
    EXPECT_PRED2(sameColor, at(650, 310), (Rgba{0, 255, 0, 255}));
    EXPECT_PRED2(sameColor, at(650, 550), (Rgba{0, 0, 0, 255}));  // the sprite, above the window

    view->setClippingEnabled(false);
    frame();
    EXPECT_PRED2(sameColor, at(750, 400), (Rgba{0, 255, 0, 255}));
}

}  // namespace
}  // namespace engine::test
