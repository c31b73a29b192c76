// Clipping nodes on the headless surface: children show where the stencil drew and nowhere
// else, stencil pixels at or under the alpha threshold leave no mark, inversion shows the
// outside, nesting shows the intersection, and the stencil follows the node on the stage.
#include "support/RenderFixture.h"

#include "engine/core/IntervalActions.h"
#include "engine/gfx/ClippingNode.h"
#include "engine/gfx/DrawNode.h"
#include "engine/gfx/Sprite.h"

namespace engine::test {
namespace {

bool sameColor(const Rgba& a, const Rgba& b) { return near(a, b); }
#define EXPECT_COLOR(actual, want) EXPECT_PRED2(sameColor, actual, want)

Sprite* square(float x, float y, int size, Rgba c) {
    auto* s = Sprite::createWithTexture(solidTexture(size, size, c));
    s->setPosition(x, y);
    return s;
}

// 200 x 100 stencil centred on (640, 360): left half opaque, right half alpha 10 (about 0.04).
Sprite* halfFaintStencil() {
    auto* s = Sprite::createWithTexture(
        makeTexture(200, 100, [](int x, int) { return x < 100 ? Rgba{255, 0, 0, 255} : Rgba{255, 0, 0, 10}; }));
    s->setPosition(640, 360);
    return s;
}

class ClippingPixels : public RenderTest {};

TEST_F(ClippingPixels, ChildrenShowInsideTheStencilOnly) {
    auto* clip = ClippingNode::create(square(640, 360, 100, {255, 0, 0, 255}));
    clip->addChild(square(640, 360, 400, {255, 255, 255, 255}));
    scene->addChild(clip);
    frame();
    EXPECT_COLOR(at(640, 360), (Rgba{255, 255, 255, 255}));
    EXPECT_COLOR(at(685, 405), (Rgba{255, 255, 255, 255}));
    EXPECT_COLOR(at(700, 360), (Rgba{0, 0, 0, 255}));  // child there, stencil not
    EXPECT_COLOR(at(640, 300), (Rgba{0, 0, 0, 255}));
}

TEST_F(ClippingPixels, PixelsAtOrUnderTheThresholdDoNotMark) {
    struct Case {
        float threshold;
        Rgba faintSide;  // what shows over the stencil's faint half
    };
    for (Case c : {Case{0.05f, {0, 0, 0, 255}}, Case{0.f, {255, 255, 255, 255}}, Case{1.f, {255, 255, 255, 255}}}) {
        SCOPED_TRACE(c.threshold);
        scene->removeAllChildren();
        auto* clip = ClippingNode::create(halfFaintStencil());
        clip->setAlphaThreshold(c.threshold);
        clip->addChild(square(640, 360, 400, {255, 255, 255, 255}));
        scene->addChild(clip);
        frame();
        EXPECT_COLOR(at(590, 360), (Rgba{255, 255, 255, 255}));  // opaque half always marks
        EXPECT_COLOR(at(690, 360), c.faintSide);
        EXPECT_COLOR(at(640, 440), (Rgba{0, 0, 0, 255}));  // outside the stencil
    }
}

TEST_F(ClippingPixels, InvertedShowsOnlyOutsideTheStencil) {
    auto* clip = ClippingNode::create(square(640, 360, 100, {255, 0, 0, 255}));
    clip->setInverted(true);
    clip->addChild(square(640, 360, 400, {0, 0, 255, 255}));
    scene->addChild(clip);
    frame();
    EXPECT_COLOR(at(640, 360), (Rgba{0, 0, 0, 255}));
    EXPECT_COLOR(at(720, 360), (Rgba{0, 0, 255, 255}));
}

TEST_F(ClippingPixels, NestedClippingShowsTheIntersectionAndADrawNodeCanBeTheStencil) {
    auto* shape = DrawNode::create();
    shape->drawSolidRect(Vec2(540, 260), Vec2(700, 460), Color4F(1, 1, 1, 1));  // x 540..700
    auto* outer = ClippingNode::create(shape);
    auto* inner = ClippingNode::create(square(700, 360, 120, {255, 0, 0, 255}));  // x 640..760
    inner->addChild(square(640, 360, 400, {0, 255, 0, 255}));
    outer->addChild(inner);
    scene->addChild(outer);
    auto* after = square(200, 200, 40, {255, 255, 0, 255});  // after both regions: unclipped
    scene->addChild(after);
    frame();
    EXPECT_COLOR(at(670, 360), (Rgba{0, 255, 0, 255}));
    EXPECT_COLOR(at(600, 360), (Rgba{0, 0, 0, 255}));  // outer only
    EXPECT_COLOR(at(730, 360), (Rgba{0, 0, 0, 255}));  // inner only
    EXPECT_COLOR(at(200, 200), (Rgba{255, 255, 0, 255}));
}

TEST_F(ClippingPixels, StencilRunsActionsWhileTheNodeIsOnTheStage) {
    Sprite* stencil = square(540, 360, 100, {255, 0, 0, 255});
    auto* clip = ClippingNode::create(stencil);
    clip->addChild(square(640, 360, 400, {255, 255, 255, 255}));
    scene->addChild(clip);
    stencil->runAction(MoveBy::create(0.1f, Vec2(200, 0)));  // ends centred on (740, 360)
    driver->advance(0.2f);
    frame();
    EXPECT_COLOR(at(740, 360), (Rgba{255, 255, 255, 255}));
    EXPECT_COLOR(at(540, 360), (Rgba{0, 0, 0, 255}));
}

}  // namespace
}  // namespace engine::test
