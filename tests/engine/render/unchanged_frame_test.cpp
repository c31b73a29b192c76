// A frame equal to the last one is not drawn again; any change to what it shows is.
#include "support/RenderFixture.h"

#include <functional>

#include "engine/gfx/Sprite.h"
#include "engine/render/GLRenderer.h"

namespace engine::test {
namespace {

class UnchangedFrame : public RenderTest {
protected:
    /// One frame; whether the view drew it.
    bool drawn() {
        const uint64_t before = view->getFramesDrawn(), unchanged = view->getFramesUnchanged();
        driver->step(1);
        EXPECT_EQ(view->getFramesDrawn() + view->getFramesUnchanged(), before + unchanged + 1);
        return view->getFramesDrawn() != before;
    }
};

TEST_F(UnchangedFrame, OnlyAChangedFrameIsDrawn) {
    RefPtr<Texture2D> red = solidTexture(64, 64, {255, 0, 0, 255});
    auto* sprite = Sprite::createWithTexture(red.get());
    sprite->setPosition(200, 200);
    scene->addChild(sprite);
    EXPECT_TRUE(drawn());
    EXPECT_FALSE(drawn());
    EXPECT_FALSE(drawn());
    ASSERT_TRUE(view->readPixels(pixels, width, height));  // the kept picture
    EXPECT_PIXEL(at(200, 200), {255, 0, 0, 255});

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    RefPtr<Texture2D> blue = solidTexture(64, 64, {0, 0, 255, 255});
    const Change changes[] = {
        {"moved", [&] { sprite->setPosition(300, 200); }},
        {"turned", [&] { sprite->setRotation(15.f); }},
        {"recoloured", [&] { sprite->setColor(Color3B(0, 255, 0)); }},
        {"faded", [&] { sprite->setOpacity(128); }},
        {"another texture", [&] { sprite->setTexture(blue.get()); }},
        {"filter", [&] { blue->setFilter(TextureFilter::Nearest); }},
        {"blend", [&] { sprite->setBlendFunc(BlendFunc::additive()); }},
        {"one more picture", [&] { scene->addChild(Sprite::createWithTexture(red.get())); }},
        {"frame size", [&] { view->setFrameSize(1280, 720 + 2); }},
        {"drawing mode", [&] { view->getRenderer()->setOverdrawCuts(false); }},
    };
    for (const Change& c : changes) {
        c.apply();
        EXPECT_TRUE(drawn()) << c.what;
        EXPECT_FALSE(drawn()) << c.what << ", then nothing";
    }
}

TEST_F(UnchangedFrame, ATextureGoingDrawsAgain) {
    // A texture may die and another come at its address with other pixels: the frame that
    // looks the same in its commands is drawn again.
    auto* sprite = Sprite::createWithTexture(solidTexture(64, 64, {255, 0, 0, 255}));
    sprite->setPosition(200, 200);
    scene->addChild(sprite);
    EXPECT_TRUE(drawn());
    solidTexture(8, 8, {0, 0, 0, 255});
    AutoreleasePool::current().drain();  // made and gone
    EXPECT_TRUE(drawn());
    EXPECT_FALSE(drawn());
}

}  // namespace
}  // namespace engine::test
