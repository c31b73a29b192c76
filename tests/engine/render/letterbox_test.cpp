// Show-all letterboxing on a square 1000 by 1000 window: the 1280 by 720 design area is
// scaled to 1000 by 562.5 and centred, black bars above and below, and window pixels
// convert back to design points.
#include "support/RenderFixture.h"

#include "engine/gfx/Sprite.h"
#include "engine/render/Screenshot.h"

namespace engine::test {
namespace {

class Letterbox : public RenderTest {
protected:
    int frameWidth() const override { return 1000; }
    int frameHeight() const override { return 1000; }
};

TEST_F(Letterbox, DesignAreaIsCentredBetweenBlackBars) {
    scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255)));
    // A marker in the design area's top-left corner (design 0..64 x 656..720).
    auto* corner = Sprite::createWithTexture(solidTexture(64, 64, {255, 0, 0, 255}));
    corner->setAnchorPoint(Vec2(0, 1));
    corner->setPosition(0, 720);
    scene->addChild(corner);
    // Drawn partly outside the design area: the bars must stay black.
    auto* overhang = Sprite::createWithTexture(solidTexture(100, 100, {0, 255, 0, 255}));
    overhang->setPosition(640, 720);
    scene->addChild(overhang);
    frame();

    ASSERT_EQ(width, 1000);
    ASSERT_EQ(height, 1000);
    const Rect vp = view->getViewportRect();
    EXPECT_FLOAT_EQ(vp.size.width, 1000.f);
    EXPECT_FLOAT_EQ(vp.size.height, 562.5f);
    EXPECT_FLOAT_EQ(vp.origin.y, 218.75f);

    EXPECT_PIXEL(windowPixel(500, 100), {0, 0, 0, 255});  // top bar
    EXPECT_PIXEL(windowPixel(500, 210), {0, 0, 0, 255});  // just above the area, under the overhang
    EXPECT_PIXEL(windowPixel(500, 900), {0, 0, 0, 255});  // bottom bar
    EXPECT_PIXEL(windowPixel(500, 500), {255, 255, 255, 255});
    EXPECT_PIXEL(windowPixel(5, 224), {255, 0, 0, 255});   // the corner marker, 50 px big
    EXPECT_PIXEL(windowPixel(55, 224), {255, 255, 255, 255});
    EXPECT_PIXEL(windowPixel(500, 225), {0, 255, 0, 255});  // the overhang's inside part

    const Vec2 p = view->windowToDesign(Vec2(500, 500));
    EXPECT_NEAR(p.x, 640.f, 0.01f);
    EXPECT_NEAR(p.y, 360.f, 0.01f);
    const Vec2 topLeft = view->windowToDesign(Vec2(0, 218.75f));
    EXPECT_NEAR(topLeft.x, 0.f, 0.01f);
    EXPECT_NEAR(topLeft.y, 720.f, 0.01f);
}

TEST_F(Letterbox, ResizingTheFrameResizesTheSurface) {
    scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255)));
    view->setFrameSize(640, 480);
    frame();
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    EXPECT_PIXEL(windowPixel(320, 40), {0, 0, 0, 255});  // bars of 60 px
    EXPECT_PIXEL(windowPixel(320, 240), {255, 255, 255, 255});
}

TEST_F(Letterbox, ScreenshotIsAPngOfTheFrame) {
    scene->addChild(LayerColor::create(Color4B(10, 200, 30, 255)));
    frame();
    const std::string path = std::string(GARAGE_BINARY_DIR) + "/engine_render_letterbox.png";
    ASSERT_TRUE(saveScreenshot(view, path));
    RefPtr<Image> image(new Image());
    image->release();
    ASSERT_TRUE(image->initWithImageFile(path));
    ASSERT_EQ(image->getWidth(), 1000);
    ASSERT_EQ(image->getHeight(), 1000);
    const unsigned char* top = image->getData() + (100 * 1000 + 500) * 4;
    const unsigned char* mid = image->getData() + (500 * 1000 + 500) * 4;
    EXPECT_EQ((std::vector<int>{top[0], top[1], top[2], top[3]}), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ((std::vector<int>{mid[0], mid[1], mid[2], mid[3]}), (std::vector<int>{10, 200, 30, 255}));
    EXPECT_FALSE(saveScreenshot(view, "/nonexistent-dir/x.png"));
    EXPECT_FALSE(saveScreenshot(nullptr, path));
}

}  // namespace
}  // namespace engine::test
