// One scene with every kind of drawing node, rendered headless, probed where each one sits
// and saved as "engine_render_showcase.png" in the build folder for people to look at.
#include "support/RenderFixture.h"

#include <unistd.h>

#include "engine/gfx/Animation.h"
#include "engine/gfx/ClippingNode.h"
#include "engine/gfx/DrawNode.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/LabelAtlas.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/gfx/ProgressTimer.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"

namespace engine::test {
namespace {

/// A car-ish picture: a red body with a blue window and two dark wheels, transparent around.
Texture2D* carTexture() {
    // Row 0 is the top of the picture. The tests run front to back and the first match wins, so
    // the wheels cover the lower edge of the body.
    return makeTexture(96, 48, [](int x, int y) -> Rgba {
        // 81 is 9 squared: a disc of radius 9 around row 38, reaching down to row 47, the last
        // one.
        auto wheel = [&](int cx) { return (x - cx) * (x - cx) + (y - 38) * (y - 38) <= 81; };
        if (wheel(24) || wheel(72)) return {30, 30, 30, 255};
        if (y >= 18 && y < 38 && x >= 4 && x < 92) return {220, 40, 40, 255};
        if (y >= 4 && y < 18 && x >= 24 && x < 72) return (x >= 30 && x < 66 && y >= 8) ? Rgba{120, 190, 255, 255}
                                                                                       : Rgba{220, 40, 40, 255};
        return {0, 0, 0, 0};
    });
}

/// Digits 0-9 as seven-segment cells of 14 x 20, white on transparent.
std::string writeDigitMap() {
    // Each string lists the segments its digit lights: a top, b and c upper and lower right, d
    // bottom, e and f lower and upper left, g middle. "bc" is therefore the 1.
    static const char* segs[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};
    Texture2D* t = makeTexture(140, 20, [](int x, int y) -> Rgba {
        // Ten cells of 14 fill the 140 columns, so d stays within 0 to 9. Column 31 is cell 2, cx
        // 3.
        const int d = x / 14, cx = x % 14;
        auto on = [&](char s) { return std::string(segs[d]).find(s) != std::string::npos; };
        const bool top = y >= 1 && y < 3, mid = y >= 9 && y < 11, bottom = y >= 17 && y < 19;
        const bool left = cx >= 2 && cx < 4, right = cx >= 10 && cx < 12, inX = cx >= 2 && cx < 12;
        // The halves overlap in rows 9 and 10, so the upright strokes meet without a gap even
        // where the middle bar is dark, as in 0.
        const bool upper = y >= 1 && y < 11, lower = y >= 9 && y < 19;
        const bool lit = (on('a') && top && inX) || (on('g') && mid && inX) || (on('d') && bottom && inX) ||
                         (on('f') && left && upper) || (on('b') && right && upper) || (on('e') && left && lower) ||
                         (on('c') && right && lower);
        return lit ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0};
    });
    // The process id keeps test processes running side by side from writing the same file. A file
    // is needed because the atlas below is created from a path.
    std::string path = testing::TempDir() + "showcase_digits_" + std::to_string(getpid()) + ".png";
    t->getImage()->saveToFile(path);
    return path;
}

class Showcase : public RenderTest {};

// All nodes are built first, then the clock moves on, one frame is drawn and saved, and the probes
// read it. Positions are written out again in the probes, so moving a node means working out its
// probe anew.
TEST_F(Showcase, EveryNodeKindDrawsWhereItIsPlaced) {
    // Fills the frame with a colour other than the black clear colour; the probes for "nothing
    // drawn here" compare with this one.
    scene->addChild(LayerColor::create(Color4B(40, 44, 52, 255)));
    // Held for the whole test, since the row of sprites and the animation frames share this one
    // texture.
    RefPtr<Texture2D> car = carTexture();

    // Row 1 (y 620): sprites — plain, tinted, greyscale, mirrored, additive over a sprite.
    const char* names[] = {"plain", "tint", "grey", "mirror", "additive"};
    for (int i = 0; i < 5; ++i) {
        auto* s = Sprite::createWithTexture(car.get());
        s->setName(names[i]);
        s->setPosition(110 + 170 * i, 620);
        s->setScale(1.4f);
        scene->addChild(s);
        if (i == 1) s->setColor(Color3B(120, 255, 120));
        if (i == 2) s->setGreyscale(true);
        if (i == 3) s->setFlippedX(true);
        if (i == 4) {
            auto* glow = Sprite::createWithTexture(car.get());
            glow->setBlendFunc(BlendFunc::additive());
            // In the parent's own points, where (48, 24) is the middle of the 96 x 48 picture. The
            // parent's scale turns the shift of 10 into 14 on screen.
            glow->setPosition(48 + 10, 24);
            glow->setOpacity(180);
            s->addChild(glow);
        }
    }
    // Frame animation: the car's window cycles through the sheet's columns.
    std::vector<SpriteFrame*> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(SpriteFrame::createWithTexture(car.get(), Rect(i * 32.f, 0, 32, 48)));
    auto* animated = Sprite::createWithSpriteFrame(frames[0]);
    animated->setPosition(1000, 620);
    animated->setScale(1.4f);
    animated->runAction(RepeatForever::create(Animate::create(Animation::createWithSpriteFrames(frames, 0.2f))));
    scene->addChild(animated);

    // Row 2 (y 440): nine-slice panel with a label, char-map digits, progress timers.
    RefPtr<Texture2D> panelTex = makeTexture(30, 30, [](int x, int y) -> Rgba {
        // The border is 4 wide and the default caps leave 10 at each side, so stretching the panel
        // does not thicken it. That is why y 382 still hits the border: the panel spans y 380 to
        // 500.
        const bool edge = x < 4 || y < 4 || x >= 26 || y >= 26;
        return edge ? Rgba{250, 200, 60, 255} : Rgba{90, 70, 30, 230};
    });
    auto* panel = Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(panelTex.get(), Rect(0, 0, 30, 30)));
    panel->setPreferredSize(Size(360, 120));
    panel->setPosition(200, 440);
    scene->addChild(panel);
    // DejaVu Sans has no Chinese glyphs, so the middle word depends on a fallback font. No probe
    // reads this text.
    auto* text = Label::createWithSystemFont("Garage 车库 OK", "DejaVu Sans", 32);
    text->setPosition(200, 440);
    text->setTextColor(Color4B(255, 255, 255, 255));
    scene->addChild(text);
    // '0' names the character in the first cell, so "2" takes the third, columns 28 to 41.
    auto* digits = LabelAtlas::create("2048", writeDigitMap(), 14, 20, '0');
    digits->setScale(3.f);
    digits->setPosition(470, 410);
    scene->addChild(digits);
    auto* bar = ProgressTimer::create(Sprite::createWithTexture(solidTexture(200, 30, {60, 200, 90, 255})));
    bar->setType(ProgressTimer::Type::BAR);
    // The fixed point is the left edge and only the width changes. The bar spans x 720 to 920, so
    // 40 % shows 720 to 800, between the probes at 740 and 880.
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(40);
    bar->setPosition(820, 470);
    scene->addChild(bar);
    auto* radial = ProgressTimer::create(Sprite::createWithTexture(solidTexture(100, 100, {240, 140, 40, 255})));
    radial->setType(ProgressTimer::Type::RADIAL);
    // A quarter turn clockwise from the top. The probes lie 25 points right and left of the centre
    // and 25 above it, so just the right one is covered.
    radial->setPercentage(25);
    radial->setPosition(1100, 440);
    scene->addChild(radial);

    // Row 3 (y 200): draw node shapes, a clipping node, particles, a button, a scroll view.
    auto* shapes = DrawNode::create();
    const Vec2 tri[3] = {{40, 120}, {200, 120}, {120, 280}};
    shapes->drawPolygon(tri, 3, Color4F(0.3f, 0.5f, 1.f, 1.f), 3.f, Color4F(1, 1, 1, 1));
    shapes->drawSegment(Vec2(40, 90), Vec2(200, 90), 6.f, Color4F(1.f, 0.3f, 0.6f, 1.f));
    shapes->drawDot(Vec2(240, 240), 20.f, Color4F(1, 1, 0, 1));
    shapes->drawRect(Vec2(220, 100), Vec2(280, 180), Color4F(0, 1, 1, 1));
    scene->addChild(shapes);

    auto* stencil = DrawNode::create();
    // Coordinates are those of the clipping node, so the circle sits around (420, 200) on screen.
    // The stripes reach up to y 300, so the probe at y 290 would hit them if the circle of radius
    // 70 did not cut them off.
    stencil->drawDot(Vec2(0, 0), 70.f, Color4F(1, 1, 1, 1));
    auto* clip = ClippingNode::create(stencil);
    clip->setPosition(420, 200);
    auto* stripes = Sprite::createWithTexture(makeTexture(200, 200, [](int x, int) -> Rgba {
        return (x / 20) % 2 ? Rgba{255, 255, 255, 255} : Rgba{200, 30, 160, 255};
    }));
    clip->addChild(stripes);
    scene->addChild(clip);

    auto* sun = ParticleSun::createWithTotalParticles(200);
    sun->setTexture(makeTexture(32, 32, [](int x, int y) -> Rgba {
        const float d = std::sqrt(float((x - 16) * (x - 16) + (y - 16) * (y - 16))) / 16.f;
        // Alpha falls from 255 in the middle to 0 at 16 pixels; at (24, 16) d is 0.5 and alpha
        // 127. The corners lie beyond 16 pixels, and without the max their alpha would go
        // negative.
        return {255, 255, 255, int(255 * std::max(0.f, 1.f - d))};
    }));
    sun->setPosition(640, 170);
    scene->addChild(sun);

    // Has to come before the button is created, because the button looks its picture up by this
    // frame name.
    SpriteFrameCache::getInstance()->addSpriteFrame(
        SpriteFrame::createWithTexture(makeTexture(160, 60, [](int x, int y) -> Rgba {
            const bool border = x < 5 || y < 5 || x >= 155 || y >= 55;
            return border ? Rgba{255, 255, 255, 255} : Rgba{40, 160, 80, 255};
        }), Rect(0, 0, 160, 60)),
        "showcase_button.png");
    auto* button = ui::Button::create("showcase_button.png", "", "", ui::Widget::TextureResType::PLIST);
    button->setPosition(Vec2(850, 200));
    scene->addChild(button);

    auto* scroll = ui::ScrollView::create();
    scroll->setDirection(ui::ScrollView::Direction::VERTICAL);
    scroll->setContentSize(Size(200, 200));
    scroll->setInnerContainerSize(Size(200, 600));
    scroll->setPosition(Vec2(1000, 100));
    for (int i = 0; i < 6; ++i) {
        // With i up to 5 the channels stay between 60 and 210 and between 75 and 200, so the casts
        // lose nothing.
        auto* item = LayerColor::create(Color4B(uint8_t(60 + 30 * i), uint8_t(200 - 25 * i), 220, 255), 180, 90);
        item->setPosition(10, 5 + 100 * i);
        scroll->addChild(item);
    }
    // The percentage is taken of the hidden height, 600 - 200 = 400, so the inner size must be set
    // first. Halfway shows inner y 200 to 400, which holds the items at 205 and 305. The probes
    // take the window as centred on its position, y 0 to 200 on screen.
    scroll->jumpToPercentVertical(50);
    scene->addChild(scroll);

    // A second of running time lets the particles spread before the picture is taken.
    driver->advance(1.f);
    frame();
    const std::string path = std::string(GARAGE_BINARY_DIR) + "/engine_render_showcase.png";
    // Saved ahead of the probes, so the picture is there to look at when one of them fails.
    ASSERT_TRUE(saveScreenshot(view, path));

    const Rgba background{40, 44, 52, 255};
    // For spots where the test does not fix the exact colour, just that something was drawn.
    auto notBackground = [&](float x, float y) { return !near(at(x, y), background, 6); };
    EXPECT_PIXEL(at(110, 620), {220, 40, 40, 255});         // plain car body
    EXPECT_PIXEL(at(280, 620), {103, 40, 19, 255});         // tinted (120, 255, 120) x body
    // 65.78 + 23.48 + 4.56 = 93.82; adding 0.5 before the cast rounds it to 94.
    const int grey = int(0.299f * 220 + 0.587f * 40 + 0.114f * 40 + 0.5f);
    EXPECT_PIXEL(at(450, 620), {grey, grey, grey, 255});    // greyscale body
    // The three columns all show body red at their centre (texels x 16, 48 and 80 in row 24), so
    // this holds whichever frame the animation has reached.
    EXPECT_TRUE(notBackground(1000, 620));                  // animated
    EXPECT_PIXEL(at(200, 382), {250, 200, 60, 255});        // panel border, 120 high
    EXPECT_TRUE(notBackground(470 + 10, 410));              // digits
    EXPECT_PIXEL(at(740, 470), {60, 200, 90, 255});         // bar: first 40 % shown
    EXPECT_PIXEL(at(880, 470), {40, 44, 52, 255});          // ... the rest not
    EXPECT_TRUE(notBackground(120, 160));                   // polygon
    // The probe falls on the edge between a magenta and a white stripe, at texel x 100, so no
    // single colour can be expected.
    EXPECT_TRUE(notBackground(420, 200));                   // clipped stripes inside the circle
    EXPECT_PIXEL(at(420, 290), {40, 44, 52, 255});          // ... cut outside it
    EXPECT_PIXEL(at(1125, 465), {240, 140, 40, 255});       // radial 25 %: the top-right quarter
    EXPECT_PIXEL(at(1075, 465), {40, 44, 52, 255});
    EXPECT_TRUE(notBackground(850, 200));                   // button
    EXPECT_TRUE(notBackground(1000, 150));                  // scroll view item
    EXPECT_PIXEL(at(1000, 250), {40, 44, 52, 255});         // ... the next item clipped above its window
}

}  // namespace
}  // namespace engine::test
