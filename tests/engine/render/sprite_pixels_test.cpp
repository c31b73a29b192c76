// Pixel probes of sprites drawn on the headless surface: placement, opacity and tint,
// mirroring, drawing order, blending, greyscale, texture rects and frames.
#include "support/RenderFixture.h"

#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/io/MissingResources.h"
#include "engine/render/GLRenderer.h"

namespace engine::test {
namespace {

class SpritePixels : public RenderTest {};

/// 40 x 40: left half red, right half blue, top row band (y < 10) green.
Texture2D* quartersTexture() {
    return makeTexture(40, 40, [](int x, int y) -> Rgba {
        if (y < 10) return {0, 255, 0, 255};
        return x < 20 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
    });
}

TEST_F(SpritePixels, SpriteCoversItsRectangleAtItsPosition) {
    auto* s = Sprite::createWithTexture(solidTexture(100, 50, {255, 0, 0, 255}));
    s->setPosition(300, 200);  // anchor in the middle: covers x 250..350, y 175..225
    scene->addChild(s);
    frame();
    EXPECT_PIXEL(at(300, 200), {255, 0, 0, 255});
    EXPECT_PIXEL(at(252, 177), {255, 0, 0, 255});
    EXPECT_PIXEL(at(348, 223), {255, 0, 0, 255});
    EXPECT_PIXEL(at(246, 200), {0, 0, 0, 255});
    EXPECT_PIXEL(at(354, 200), {0, 0, 0, 255});
    EXPECT_PIXEL(at(300, 229), {0, 0, 0, 255});
    EXPECT_PIXEL(at(300, 171), {0, 0, 0, 255});
}

TEST_F(SpritePixels, OpacityAndColourTintTheQuadOverWhatIsBelow) {
    auto* back = LayerColor::create(Color4B(0, 0, 200, 255));
    scene->addChild(back);
    struct Case {
        Rgba texel;
        Color3B tint;
        uint8_t opacity;
        Rgba want;
    };
    const Case cases[] = {
        {{255, 0, 0, 255}, Color3B::WHITE, 255, {255, 0, 0, 255}},
        {{255, 0, 0, 255}, Color3B::WHITE, 128, {128, 0, 100, 255}},   // half over the blue
        {{200, 100, 50, 255}, Color3B(128, 255, 0), 255, {100, 100, 0, 255}},
        {{255, 255, 255, 128}, Color3B(0, 255, 0), 255, {0, 128, 100, 255}},  // texel alpha too
        {{255, 255, 255, 255}, Color3B::WHITE, 0, {0, 0, 200, 255}},   // fully transparent
    };
    int i = 0;
    for (const Case& c : cases) {
        auto* s = Sprite::createWithTexture(solidTexture(20, 20, c.texel));
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        s->setPosition(100 + 60 * i++, 100);
        scene->addChild(s);
    }
    frame();
    i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i);
        EXPECT_PIXEL(at(100 + 60 * i++, 100), {c.want.r, c.want.g, c.want.b, c.want.a});
    }
}

TEST_F(SpritePixels, ParentOpacityCascadesOnlyWhenEnabled) {
    auto* parent = Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    auto* s = Sprite::createWithTexture(solidTexture(20, 20, {255, 255, 255, 255}));
    s->setPosition(100, 100);
    parent->addChild(s);
    scene->addChild(parent);
    frame();
    EXPECT_PIXEL(at(100, 100), {128, 128, 128, 255});
}

TEST_F(SpritePixels, MirroringSwapsTheHalvesOfThePicture) {
    struct Case {
        bool flipX, flipY;
        Rgba leftBottom, rightBottom, top;
    };
    // The picture's left half is red, right half blue, its top band green.
    const Case cases[] = {
        {false, false, {255, 0, 0, 255}, {0, 0, 255, 255}, {0, 255, 0, 255}},
        {true, false, {0, 0, 255, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}},
        {false, true, {0, 255, 0, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}},
    };
    int i = 0;
    for (const Case& c : cases) {
        auto* s = Sprite::createWithTexture(quartersTexture());
        s->setScale(2.f);  // 80 x 80 around its position
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        s->setPosition(200 + 200 * i++, 300);
        scene->addChild(s);
    }
    frame();
    i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i);
        const float x = 200 + 200 * i++;
        // Bottom-left and bottom-right corners; the top band is 20 points high at scale 2.
        EXPECT_PIXEL(at(x - 30, 270), {c.leftBottom.r, c.leftBottom.g, c.leftBottom.b, 255});
        EXPECT_PIXEL(at(x + 30, 270), {c.rightBottom.r, c.rightBottom.g, c.rightBottom.b, 255});
        EXPECT_PIXEL(at(x - 30, 332), {c.top.r, c.top.g, c.top.b, 255});
    }
}

TEST_F(SpritePixels, MirroringXAlsoMirrorsChildren) {
    auto* parent = Sprite::createWithTexture(solidTexture(100, 100, {0, 0, 0, 255}));
    parent->setPosition(640, 360);
    auto* child = Sprite::createWithTexture(solidTexture(10, 10, {255, 255, 0, 255}));
    child->setPosition(90, 50);  // right edge of the parent
    parent->addChild(child);
    parent->setFlippedX(true);
    scene->addChild(parent);
    frame();
    EXPECT_PIXEL(at(640 - 40, 360), {255, 255, 0, 255});
    EXPECT_PIXEL(at(640 + 40, 360), {0, 0, 0, 255});
}

TEST_F(SpritePixels, DrawingOrderFollowsGlobalZThenLocalZThenArrival) {
    // Three overlapping squares at the same spot in each column; the pixel shows the last drawn.
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    struct Layer {
        Rgba colour;
        int localZ;
        float globalZ;
    };
    struct Case {
        std::vector<Layer> added;  // in order of arrival
        Rgba front;
    };
    const Case cases[] = {
        {{{red, 0, 0}, {green, 0, 0}, {blue, 0, 0}}, blue},    // arrival
        {{{red, 2, 0}, {green, 0, 0}, {blue, 1, 0}}, red},     // local z
        {{{red, 0, 0}, {green, -1, 0}, {blue, -5, 0}}, red},   // negative z behind
        {{{red, 0, 1}, {green, 5, 0}, {blue, 0, 0}}, red},     // global z beats local z
        {{{red, 0, -1}, {green, 0, -1}, {blue, 0, -2}}, green},  // equal global z keeps arrival
    };
    int i = 0;
    for (const Case& c : cases) {
        auto* column = Node::create();
        column->setPosition(100 + 150 * i++, 400);
        scene->addChild(column);
        for (const Layer& l : c.added) {
            auto* s = Sprite::createWithTexture(solidTexture(40, 40, l.colour));
            s->setGlobalZOrder(l.globalZ);
            column->addChild(s, l.localZ);
        }
    }
    frame();
    i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i);
        EXPECT_PIXEL(at(100 + 150 * i++, 400), {c.front.r, c.front.g, c.front.b, 255});
    }
}

TEST_F(SpritePixels, AdditiveBlendingAddsSourceTimesAlpha) {
    auto* back = LayerColor::create(Color4B(200, 0, 0, 255));
    scene->addChild(back);
    auto* normal = Sprite::createWithTexture(solidTexture(40, 40, {0, 0, 200, 128}));
    normal->setPosition(100, 100);
    auto* additive = Sprite::createWithTexture(solidTexture(40, 40, {0, 0, 200, 128}));
    additive->setPosition(200, 100);
    additive->setBlendFunc(BlendFunc::additive());
    scene->addChild(normal);
    scene->addChild(additive);
    frame();
    EXPECT_PIXEL(at(100, 100), {100, 0, 100, 255});  // 200 * (1 - 0.5), 200 * 0.5
    EXPECT_PIXEL(at(200, 100), {200, 0, 100, 255});  // the red stays whole
    EXPECT_EQ(additive->getBlendFunc(), (BlendFunc{BlendFunc::SRC_ALPHA, BlendFunc::ONE}));
}

TEST_F(SpritePixels, GreyscaleUsesLumaWeightsAndKeepsAlpha) {
    auto* back = LayerColor::create(Color4B(0, 0, 255, 255));
    scene->addChild(back);
    auto* opaque = Sprite::createWithTexture(solidTexture(40, 40, {200, 100, 50, 255}));
    opaque->setGreyscale(true);
    opaque->setPosition(100, 100);
    auto* halfAlpha = Sprite::createWithTexture(solidTexture(40, 40, {0, 255, 0, 128}));
    halfAlpha->setGreyscale(true);
    halfAlpha->setPosition(200, 100);
    auto* tinted = Sprite::createWithTexture(solidTexture(40, 40, {255, 255, 255, 255}));
    tinted->setGreyscale(true);
    tinted->setColor(Color3B(255, 0, 0));
    tinted->setPosition(300, 100);
    scene->addChild(opaque);
    scene->addChild(halfAlpha);
    scene->addChild(tinted);
    frame();
    // 0.299 * 200 + 0.587 * 100 + 0.114 * 50 = 124.2
    EXPECT_PIXEL(at(100, 100), {124, 124, 124, 255});
    // 0.587 * 255 = 149.7, half over blue
    EXPECT_PIXEL(at(200, 100), {75, 75, 202, 255});
    EXPECT_PIXEL(at(300, 100), {255, 0, 0, 255});
    EXPECT_TRUE(opaque->isGreyscale());
}

TEST_F(SpritePixels, TextureRectShowsOnlyThatPartOfThePicture) {
    auto* s = Sprite::createWithTexture(quartersTexture(), Rect(20, 10, 20, 30));  // the blue part
    s->setPosition(100, 100);
    scene->addChild(s);
    frame();
    EXPECT_EQ(s->getContentSize(), Size(20, 30));
    EXPECT_PIXEL(at(92, 88), {0, 0, 255, 255});
    EXPECT_PIXEL(at(108, 112), {0, 0, 255, 255});
    EXPECT_PIXEL(at(100, 118), {0, 0, 0, 255});  // outside: 30 high
}

TEST_F(SpritePixels, RotatedAndTrimmedFramesDrawUprightAtTheirOffset) {
    // The sheet stores a 20 x 10 picture (left half red, right half blue) turned 90° clockwise
    // at (0, 0), so it covers 10 x 20 texels: red at the top, blue below.
    Texture2D* sheet = makeTexture(10, 20, [](int, int y) -> Rgba {
        return y < 10 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
    });
    // Trimmed out of a 40 x 30 original, its centre 10 points right of the original's centre.
    SpriteFrame* frame = SpriteFrame::create(sheet, Rect(0, 0, 20, 10), true, Vec2(10, 0), Size(40, 30));
    auto* s = Sprite::createWithSpriteFrame(frame);
    s->setScale(4.f);
    s->setPosition(640, 360);  // original covers 560..720 x 300..420
    scene->addChild(s);
    EXPECT_TRUE(s->isFrameDisplayed(frame));
    EXPECT_FALSE(s->isFrameDisplayed(SpriteFrame::create(sheet, Rect(0, 0, 20, 10), false, Vec2(10, 0), Size(40, 30))));
    this->frame();
    EXPECT_EQ(s->getContentSize(), Size(40, 30));
    // Drawn rect: x from (40 - 20) / 2 + 10 = 20 to 40 in node space -> 640..720 on screen.
    EXPECT_PIXEL(at(660, 360), {255, 0, 0, 255});
    EXPECT_PIXEL(at(700, 360), {0, 0, 255, 255});
    EXPECT_PIXEL(at(620, 360), {0, 0, 0, 255});  // trimmed away
    SpriteFrame* now = s->getSpriteFrame();
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(now->isRotated());
    EXPECT_EQ(now->getOriginalSize(), Size(40, 30));
}

TEST_F(SpritePixels, MissingPictureGivesAnEmptySpriteReportedOnce) {
    clearMissingResources();
    auto* a = Sprite::create("no/such/picture.png");
    auto* b = Sprite::createWithSpriteFrameName("no_such_frame.png");
    auto* c = Sprite::create("no/such/picture.png");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getContentSize(), Size::ZERO);
    EXPECT_EQ(b->getContentSize(), Size::ZERO);
    EXPECT_EQ(a->getTexture(), nullptr);
    EXPECT_EQ(a->getResourceName(), "no/such/picture.png");
    EXPECT_EQ(b->getResourceName(), "no_such_frame.png");
    EXPECT_EQ(b->getSpriteFrame(), nullptr);
    for (Sprite* s : {a, b, c}) {
        s->setPosition(640, 360);
        scene->addChild(s);
    }
    frame();
    EXPECT_EQ(missingResources(), (std::vector<std::string>{"no/such/picture.png", "no_such_frame.png"}));
    EXPECT_PIXEL(at(640, 360), {0, 0, 0, 255});
    EXPECT_EQ(Director::getInstance()->getRenderQueue().commands().size(), 0u);
}

TEST_F(SpritePixels, SetSpriteFrameAndTextureSwitchThePicture) {
    RefPtr<Texture2D> red = solidTexture(30, 30, {255, 0, 0, 255});
    RefPtr<Texture2D> green = solidTexture(60, 20, {0, 255, 0, 255});
    auto* s = Sprite::createWithTexture(red);
    s->setPosition(200, 200);
    scene->addChild(s);
    frame();
    EXPECT_PIXEL(at(200, 200), {255, 0, 0, 255});
    s->setSpriteFrame(SpriteFrame::createWithTexture(green, Rect(0, 0, 60, 20)));
    frame();
    EXPECT_EQ(s->getContentSize(), Size(60, 20));
    EXPECT_PIXEL(at(225, 200), {0, 255, 0, 255});
    s->setTexture(red);  // keeps the 60 x 20 rect, which runs past the red picture's width
    s->setTextureRect(Rect(0, 0, 10, 10));
    frame();
    EXPECT_EQ(s->getContentSize(), Size(10, 10));
    EXPECT_PIXEL(at(200, 200), {255, 0, 0, 255});
    EXPECT_PIXEL(at(208, 200), {0, 0, 0, 255});
}

TEST_F(SpritePixels, NearestFilteringKeepsHardTexelEdgesLinearBlendsThem) {
    // Two texels, black and white, stretched to 200 x 100 points: x 540..740, edge at 640.
    RefPtr<Texture2D> tex = makeTexture(2, 1, [](int x, int) -> Rgba {
        return x == 0 ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
    });
    EXPECT_EQ(tex->getFilter(), TextureFilter::Linear);
    auto* s = Sprite::createWithTexture(tex.get());
    s->setScale(100.f);
    s->setPosition(640, 360);
    scene->addChild(s);
    struct Case {
        TextureFilter filter;
        int left, right;  // grey level 20 points either side of the edge
    };
    // Linear blends between texel centres (x 590 and 690); nearest takes one texel or the
    // other. The second linear case shows that a change after the upload is applied.
    const Case cases[] = {
        {TextureFilter::Linear, 77, 178},
        {TextureFilter::Nearest, 0, 255},
        {TextureFilter::Linear, 77, 178},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.filter));
        tex->setFilter(c.filter);
        frame();
        EXPECT_PIXEL(at(620, 360), {c.left, c.left, c.left, 255});
        EXPECT_PIXEL(at(660, 360), {c.right, c.right, c.right, 255});
    }
}

}  // namespace
}  // namespace engine::test
