// What a frame costs to draw, counted on pictures of known sizes: the fill ratio (pixels
// covered inside the design area over its pixels), quads and draw calls, with the overdraw
// cuts off (every command as it came) and on.
#include "support/RenderFixture.h"

#include "engine/core/Scene.h"
#include "engine/gfx/ClippingNode.h"
#include "engine/gfx/Sprite.h"
#include "engine/render/GLRenderer.h"

namespace engine::test {
namespace {

class FrameCostCount : public RenderTest {
protected:
    Sprite* add(Texture2D* texture, Vec2 at, int z, float rotation = 0.f) {
        auto* s = Sprite::createWithTexture(texture);
        s->setPosition(at);
        s->setRotation(rotation);
        scene->addChild(s, z);
        return s;
    }
};

constexpr double kScreen = 1280. * 720.;

TEST_F(FrameCostCount, CountsWhatTheQuadsCoverInsideTheScreen) {
    add(solidTexture(1280, 720, {0, 0, 255, 255}), {640, 360}, 0);  // the whole screen
    add(solidTexture(1280, 720, {0, 255, 0, 255}), {640, 360}, 1);  // the whole screen again, over it
    // 256 by 256, clear but for the middle 128 by 128; its corner on the grid of the cuts
    add(makeTexture(256, 256, [](int x, int y) -> Rgba {
            return x >= 64 && x < 192 && y >= 64 && y < 192 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 0, 0};
        }),
        {512, 384}, 2);
    add(solidTexture(200, 100, {255, 255, 0, 255}), {1280, 360}, 2);     // half past the right edge
    add(solidTexture(60, 60, {255, 0, 255, 255}), {2000, 360}, 2);       // wholly off the screen
    add(solidTexture(90, 90, {0, 255, 255, 128}), {900, 200}, 2, 45.f);  // turned, translucent

    GLRenderer* renderer = view->getRenderer();
    renderer->setOverdrawCuts(false);
    frame();
    FrameCost cost = view->getLastFrameCost();
    EXPECT_NEAR(cost.fill, (2 * kScreen + 256 * 256 + 100 * 100 + 90 * 90) / kScreen, 1e-6);
    EXPECT_EQ(cost.quads, 6u);
    EXPECT_EQ(cost.drawCalls, 6u);
    EXPECT_EQ(cost.textureBinds, 6u);
    const Rgba middle = at(512, 384), border = at(400, 270), edge = at(1250, 360);

    // With the cuts: the lower screen is hidden under the upper one, the clear border goes
    // but for the blocks a filtered sample can still reach, and the picture off the screen
    // goes. The upper screen is still drawn whole: the ten grid tiles that opaque pictures
    // above cover (4 under the red middle, 3 by 2 under the yellow picture) would take more
    // draw calls around them than their fill is worth.
    renderer->setOverdrawCuts(true);
    frame();
    cost = view->getLastFrameCost();
    EXPECT_NEAR(cost.fill, (kScreen + 192 * 192 + 100 * 100 + 90 * 90) / kScreen, 1e-6);
    EXPECT_TRUE(near(at(512, 384), middle, 0));
    EXPECT_TRUE(near(at(400, 270), border, 0));
    EXPECT_TRUE(near(at(1250, 360), edge, 0));
    EXPECT_PIXEL(at(512, 384), {255, 0, 0, 255});
    EXPECT_PIXEL(at(400, 270), {0, 255, 0, 255});
}

TEST_F(FrameCostCount, MasksOfOpaqueRectanglesCostNoFillAndClipTheSame) {
    // Two clipping regions over a picture larger than each: one masked by an opaque square
    // (every fragment writes: a scissor stands for it), one by an opaque square with a clear
    // corner (its opaque tiles set the mask by stencil clears, the rest is drawn).
    Texture2D* square = solidTexture(256, 256, {255, 255, 255, 255});
    Texture2D* notched = makeTexture(256, 256, [](int x, int y) -> Rgba {
        return x < 64 && y < 64 ? Rgba{0, 0, 0, 0} : Rgba{255, 255, 255, 255};
    });
    Texture2D* content = makeTexture(400, 400, [](int x, int y) -> Rgba { return {x % 256, y % 256, 128, 255}; });
    for (int i = 0; i < 2; ++i) {
        auto* stencil = Sprite::createWithTexture(i == 0 ? square : notched);
        auto* clip = ClippingNode::create(stencil);
        clip->setAlphaThreshold(0.5f);
        clip->setPosition(Vec2(320.f + 576.f * i, 384.f));  // the masks' corners on the grid of the cuts
        auto* inside = Sprite::createWithTexture(content);
        clip->addChild(inside);
        scene->addChild(clip);
    }
    GLRenderer* renderer = view->getRenderer();
    renderer->setOverdrawCuts(false);
    frame();
    const std::vector<unsigned char> whole = pixels;
    const double uncut = view->getLastFrameCost().fill;
    EXPECT_NEAR(uncut, 2 * (256. * 256 + 400. * 400) / kScreen, 1e-6);  // two masks, two pictures
    renderer->setOverdrawCuts(true);
    frame();
    EXPECT_TRUE(pixels == whole) << "the same picture";
    // The square's mask costs nothing, the notched one only its tiles at the clear corner;
    // each picture is cut to the screen and drawn whole (its parts outside the mask too).
    const double cut = view->getLastFrameCost().fill;
    EXPECT_LT(cut, uncut - (256. * 256 + 200. * 200) / kScreen);
    EXPECT_EQ(at(320, 384).b, 128);               // inside the square: the picture
    EXPECT_PIXEL(at(150, 384), {0, 0, 0, 255});  // the picture's part outside it: clipped
    EXPECT_PIXEL(at(896 - 100, 384 + 100), {0, 0, 0, 255});  // the notched mask's clear corner
}

TEST_F(FrameCostCount, AScreenUnderALargeOpaquePictureIsDrawnAroundIt) {
    add(makeTexture(1280, 720, [](int x, int y) -> Rgba { return {x % 256, y % 256, 40, 255}; }), {640, 360}, 0);
    add(solidTexture(512, 320, {200, 30, 30, 255}), {512, 352}, 1);  // corners on the grid of the cuts
    GLRenderer* renderer = view->getRenderer();
    renderer->setOverdrawCuts(false);
    frame();
    const std::vector<unsigned char> whole = pixels;
    EXPECT_NEAR(view->getLastFrameCost().fill, (kScreen + 512 * 320) / kScreen, 1e-6);
    renderer->setOverdrawCuts(true);
    frame();
    EXPECT_TRUE(pixels == whole) << "the same picture";
    // The screen's part under the picture is left out: each pixel is drawn once.
    EXPECT_NEAR(view->getLastFrameCost().fill, 1.0, 1e-6);
    EXPECT_GT(view->getLastFrameCost().drawCalls, 2u);
}

}  // namespace
}  // namespace engine::test
