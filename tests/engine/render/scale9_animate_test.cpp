// Nine-slice sprites at a preferred size, and frame animation on a sprite.
#include "support/RenderFixture.h"

#include "engine/core/ActionManager.h"
#include "engine/gfx/Animation.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/io/MissingResources.h"

namespace engine::test {
namespace {

/// 30 x 30 in 10-pixel cells: corners red, edges green, centre blue.
Texture2D* nineCells() {
    return makeTexture(30, 30, [](int x, int y) -> Rgba {
        const bool midX = x >= 10 && x < 20, midY = y >= 10 && y < 20;
        if (midX && midY) return {0, 0, 255, 255};
        if (midX || midY) return {0, 255, 0, 255};
        return {255, 0, 0, 255};
    });
}

class Scale9 : public RenderTest {};

TEST_F(Scale9, CornersKeepTheirSizeEdgesAndCentreStretch) {
    auto* s = Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(nineCells(), Rect(0, 0, 30, 30)));
    EXPECT_EQ(s->getContentSize(), Size(30, 30));
    EXPECT_EQ(s->getCapInsets(), Rect(10, 10, 10, 10));  // default: the middle third
    s->setPreferredSize(Size(300, 100));
    s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    s->setPosition(100, 100);  // covers 100..400 x 100..200
    scene->addChild(s);
    frame();
    EXPECT_EQ(s->getPreferredSize(), Size(300, 100));
    EXPECT_PIXEL(at(104, 104), {255, 0, 0, 255});  // corners stay 10 x 10
    EXPECT_PIXEL(at(396, 196), {255, 0, 0, 255});
    EXPECT_PIXEL(at(250, 104), {0, 255, 0, 255});  // bottom edge stretched
    EXPECT_PIXEL(at(104, 150), {0, 255, 0, 255});  // left edge stretched
    EXPECT_PIXEL(at(130, 130), {0, 0, 255, 255});  // centre both ways
    EXPECT_PIXEL(at(370, 170), {0, 0, 255, 255});
    EXPECT_PIXEL(at(404, 150), {0, 0, 0, 255});
}

TEST_F(Scale9, SmallerThanItsCornersShrinksThemInProportion) {
    auto* s = Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(nineCells(), Rect(0, 0, 30, 30)),
                                                  Rect(10, 10, 10, 10));
    s->setContentSize(Size(10, 40));
    s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    s->setPosition(100, 100);
    scene->addChild(s);
    frame();
    EXPECT_PIXEL(at(102, 102), {255, 0, 0, 255});  // left corner, now 5 wide
    EXPECT_PIXEL(at(107, 102), {255, 0, 0, 255});  // right corner
    EXPECT_PIXEL(at(102, 120), {0, 255, 0, 255});
    EXPECT_PIXEL(at(112, 120), {0, 0, 0, 255});
}

TEST_F(Scale9, MissingPictureIsAnEmptyNode) {
    clearMissingResources();
    auto* a = Scale9Sprite::create("no/such/panel.png");
    auto* b = Scale9Sprite::createWithSpriteFrameName("no_such_panel.png", Rect(1, 1, 2, 2));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(a->hasPicture());
    a->setPreferredSize(Size(200, 100));
    scene->addChild(a);
    scene->addChild(b);
    frame();
    EXPECT_EQ(Director::getInstance()->getRenderQueue().commands().size(), 0u);
    EXPECT_EQ(missingResources().size(), 2u);
}

class Animate_ : public RenderTest {};

TEST_F(Animate_, ShowsEachFrameForItsDelayLoopsAndRestoresTheFirstWhenAsked) {
    RefPtr<Texture2D> strip = makeTexture(40, 10, [](int x, int) -> Rgba {
        return x < 10 ? Rgba{255, 0, 0, 255} : x < 20 ? Rgba{0, 255, 0, 255} : x < 30 ? Rgba{0, 0, 255, 255}
                                                                                : Rgba{255, 255, 255, 255};
    });
    std::vector<SpriteFrame*> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(SpriteFrame::createWithTexture(strip.get(), Rect(i * 10.f, 0, 10, 10)));
    const std::vector<RefPtr<SpriteFrame>> keep(frames.begin(), frames.end());  // outlive the animation
    RefPtr<SpriteFrame> idle = SpriteFrame::createWithTexture(strip.get(), Rect(30, 0, 10, 10));
    auto* s = Sprite::createWithSpriteFrame(idle.get());
    s->setPosition(100, 100);
    s->setScale(4.f);
    scene->addChild(s);
    Animation* anim = Animation::createWithSpriteFrames(frames, 0.1f, 2);
    EXPECT_FALSE(anim->getRestoreOriginalFrame());
    anim->setRestoreOriginalFrame(true);
    auto* animate = Animate::create(anim);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.6f);
    s->runAction(animate);

    // The first frame starts the action at time 0; then each picture shows for 6 frames.
    // Sample in the middle of each step (0.05 s, 0.15 s, ...), then after the end.
    std::vector<std::string> seen;
    auto colourName = [&] {
        Rgba c = at(100, 100);
        if (c.r > 200 && c.g > 200) return "w";
        return c.r > 200 ? "r" : c.g > 200 ? "g" : c.b > 200 ? "b" : "?";
    };
    for (int i = 0; i < 4; ++i) frame();
    seen.push_back(colourName());
    for (int step = 0; step < 6; ++step) {
        for (int i = 0; i < 6; ++i) frame();
        seen.push_back(colourName());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"r", "g", "b", "r", "g", "b", "w"}));
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(s->isFrameDisplayed(idle.get()));  // back to the frame it had before

    // By default the last frame stays: a run forwards, then one backwards (a pump nozzle
    // going out and back) never flashes the first frame in between.
    s->setSpriteFrame(idle.get());
    RefPtr<Animation> out = Animation::createWithSpriteFrames({frames[0], frames[1], frames[2]}, 0.05f);
    RefPtr<Animation> back = Animation::createWithSpriteFrames({frames[2], frames[1], frames[0]}, 0.05f);
    s->runAction(Animate::create(out.get()));
    for (int i = 0; i < 12; ++i) frame();
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(s->isFrameDisplayed(frames[2]));
    EXPECT_STREQ(colourName(), "b");
    s->runAction(Animate::create(back.get()));
    for (int i = 0; i < 12; ++i) frame();
    EXPECT_TRUE(s->isFrameDisplayed(frames[0]));

    // Stopped half-way, it keeps the frame it had reached.
    s->runAction(Animate::create(out.get()));
    for (int i = 0; i < 5; ++i) frame();
    s->stopAllActions();
    EXPECT_TRUE(s->isFrameDisplayed(frames[1]));
}

}  // namespace
}  // namespace engine::test
