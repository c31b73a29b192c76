// Draw nodes on the headless surface: filled shapes, line thickness, polygon borders, and
// the node's transform and opacity.
#include "support/RenderFixture.h"

#include "engine/gfx/DrawNode.h"

namespace engine::test {
namespace {

// EXPECT_PRED2 calls the predicate with exactly two arguments and prints both when it fails, so
// this wrapper hides whatever else near can take.
bool sameColor(const Rgba& a, const Rgba& b) { return near(a, b); }
// Braces do not shield commas from the preprocessor, so an Rgba literal passed here needs its own
// parentheses.
#define EXPECT_COLOR(actual, want) EXPECT_PRED2(sameColor, actual, want)

constexpr Rgba kBlack{0, 0, 0, 255};

class DrawNodePixels : public RenderTest {};

// Each call uses the width in force when it is made, so the later width of 2 leaves the first line
// at 10, covering y 295 to 305: 304 is red and 308 black. The segment's 8 is a radius, reaching y
// 508 and, past its start, x 92.
TEST_F(DrawNodePixels, LinesAreAsThickAsTheLineWidth) {
    auto* d = DrawNode::create();
    d->setLineWidth(10);
    d->drawLine(Vec2(100, 300), Vec2(500, 300), Color4F(1, 0, 0, 1));
    d->setLineWidth(2);
    d->drawLine(Vec2(100, 400), Vec2(500, 400), Color4F(0, 1, 0, 1));
    d->drawSegment(Vec2(100, 500), Vec2(500, 500), 8, Color4F(0, 0, 1, 1));
    scene->addChild(d);
    frame();
    EXPECT_COLOR(at(300, 304), (Rgba{255, 0, 0, 255}));
    EXPECT_COLOR(at(300, 308), kBlack);
    EXPECT_COLOR(at(300, 400), (Rgba{0, 255, 0, 255}));
    EXPECT_COLOR(at(300, 404), kBlack);
    EXPECT_COLOR(at(300, 507), (Rgba{0, 0, 255, 255}));
    EXPECT_COLOR(at(94, 500), (Rgba{0, 0, 255, 255}));  // round end past the end point
    EXPECT_COLOR(at(300, 510), kBlack);
}

// Borders straddle the edge. A width of 6 on the edge x = 600 covers 597 to 603, so 601 is yellow
// although it lies inside the box, and on y = 400 it ends at 403.
TEST_F(DrawNodePixels, PolygonsFillAndCarryABorder) {
    auto* d = DrawNode::create();
    const Vec2 box[4] = {Vec2(600, 200), Vec2(800, 200), Vec2(800, 400), Vec2(600, 400)};
    d->drawPolygon(box, 4, Color4F(0, 0, 1, 1), 6, Color4F(1, 1, 0, 1));
    d->setLineWidth(4);
    d->drawRect(Vec2(100, 100), Vec2(200, 150), Color4F(1, 1, 1, 1));
    d->drawPolygon(box, 2, Color4F(1, 0, 0, 1), 0, Color4F(1, 0, 0, 1));  // too few points: nothing
    scene->addChild(d);
    frame();
    EXPECT_COLOR(at(700, 300), (Rgba{0, 0, 255, 255}));
    EXPECT_COLOR(at(601, 300), (Rgba{255, 255, 0, 255}));
    EXPECT_COLOR(at(700, 402), (Rgba{255, 255, 0, 255}));
    EXPECT_COLOR(at(700, 406), kBlack);
    EXPECT_COLOR(at(100, 125), (Rgba{255, 255, 255, 255}));  // outline of the rect...
    EXPECT_COLOR(at(150, 125), kBlack);                      // ...hollow inside
}

// Scale applies before position: the local corner (50, 50) lands on 300 + 50 × 2 = 400, so 390 is
// covered and 410 is not.
TEST_F(DrawNodePixels, TransformOpacityAndClear) {
    auto* d = DrawNode::create();
    d->drawSolidRect(Vec2(0, 0), Vec2(50, 50), Color4F(1, 1, 1, 1));
    d->drawDot(Vec2(200, 25), 10, Color4F(1, 1, 1, 1));
    d->setPosition(300, 300);
    d->setScale(2);
    d->setOpacity(128);
    scene->addChild(d);
    frame();
    EXPECT_COLOR(at(390, 390), (Rgba{128, 128, 128, 255}));  // (0..100) × 2 scale, half opacity
    EXPECT_COLOR(at(410, 410), kBlack);
    EXPECT_COLOR(at(700, 350), (Rgba{128, 128, 128, 255}));  // the dot at (200, 25) × 2
    // The triangle count falls to zero at once, but the pixels need another frame before they can
    // be read as black.
    d->clear();
    EXPECT_EQ(d->getTriangleCount(), 0u);
    frame();
    EXPECT_COLOR(at(390, 390), kBlack);
}

}  // namespace
}  // namespace engine::test
