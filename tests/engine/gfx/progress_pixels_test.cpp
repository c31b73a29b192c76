// Progress timers on the headless surface: bar timers show the part of the picture that the
// mid-point and change rate give; radial timers sweep clockwise from twelve o'clock.
#include "support/RenderFixture.h"

#include "engine/gfx/ProgressTimer.h"
#include "engine/gfx/Sprite.h"

namespace engine::test {
namespace {

bool sameColor(const Rgba& a, const Rgba& b) { return near(a, b); }
#define EXPECT_COLOR(actual, want) EXPECT_PRED2(sameColor, actual, want)

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

class ProgressPixels : public RenderTest {
protected:
    // A timer over a red 200 x 200 picture centred on (640, 360): x and y 540..740 / 260..460.
    ProgressTimer* timer(ProgressTimer::Type type, float percent) {
        auto* t = ProgressTimer::create(Sprite::createWithTexture(solidTexture(200, 200, kRed)));
        t->setType(type);
        t->setPercentage(percent);
        t->setPosition(640, 360);
        scene->addChild(t);
        return t;
    }
};

TEST_F(ProgressPixels, BarAtFortyPercentFillsFromTheLeft) {
    auto* t = timer(ProgressTimer::Type::BAR, 40.f);
    t->setMidpoint(Vec2(0, 0));
    t->setBarChangeRate(Vec2(1, 0));
    frame();
    EXPECT_COLOR(at(545, 360), kRed);
    EXPECT_COLOR(at(615, 455), kRed);   // just inside 40 % (x < 620), full height
    EXPECT_COLOR(at(625, 360), kBlack);  // just past it
    EXPECT_COLOR(at(735, 360), kBlack);
}

TEST_F(ProgressPixels, BarMidpointAndRateChooseWhereItGrowsFrom) {
    struct Case {
        Vec2 midpoint, rate;
        Vec2 shown, hidden;
    };
    const Case cases[] = {
        {Vec2(1, 0), Vec2(1, 0), Vec2(735, 360), Vec2(545, 360)},  // from the right
        {Vec2(0, 0), Vec2(0, 1), Vec2(640, 265), Vec2(640, 455)},  // from the bottom
        {Vec2(0.5f, 0.5f), Vec2(1, 1), Vec2(640, 360), Vec2(545, 265)},  // from the centre
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.midpoint.x << "," << c.midpoint.y << " rate " << c.rate.x << ","
                                        << c.rate.y);
        scene->removeAllChildren();
        auto* t = timer(ProgressTimer::Type::BAR, 40.f);
        t->setMidpoint(c.midpoint);
        t->setBarChangeRate(c.rate);
        frame();
        EXPECT_COLOR(at(c.shown.x, c.shown.y), kRed);
        EXPECT_COLOR(at(c.hidden.x, c.hidden.y), kBlack);
    }
}

TEST_F(ProgressPixels, RadialAtTwentyFivePercentShowsTheTopRightQuarter) {
    timer(ProgressTimer::Type::RADIAL, 25.f);
    frame();
    EXPECT_COLOR(at(690, 410), kRed);
    EXPECT_COLOR(at(735, 455), kRed);    // the corner of the quarter
    EXPECT_COLOR(at(645, 455), kRed);    // just right of twelve o'clock
    EXPECT_COLOR(at(635, 455), kBlack);  // just left of it
    EXPECT_COLOR(at(690, 310), kBlack);  // bottom right
    EXPECT_COLOR(at(590, 410), kBlack);  // top left
}

TEST_F(ProgressPixels, RadialReversedSweepsCounterClockwiseAndFullShowsEverything) {
    auto* reversed = timer(ProgressTimer::Type::RADIAL, 25.f);
    reversed->setReverseDirection(true);
    frame();
    EXPECT_COLOR(at(590, 410), kRed);
    EXPECT_COLOR(at(690, 410), kBlack);

    reversed->setReverseDirection(false);
    reversed->setPercentage(100.f);
    frame();
    for (Vec2 p : {Vec2(545, 265), Vec2(735, 265), Vec2(545, 455), Vec2(735, 455), Vec2(640, 360)})
        EXPECT_COLOR(at(p.x, p.y), kRed) << p.x << "," << p.y;

    reversed->setPercentage(0.f);
    frame();
    EXPECT_COLOR(at(690, 410), kBlack);
}

TEST_F(ProgressPixels, ProgressActionsMoveThePercentageOverTime) {
    auto* t = timer(ProgressTimer::Type::BAR, 20.f);
    t->runAction(ProgressTo::create(1.f, 60.f));
    driver->advance(0.5f);
    EXPECT_NEAR(t->getPercentage(), 40.f, 1.f);
    driver->advance(0.6f);
    EXPECT_FLOAT_EQ(t->getPercentage(), 60.f);

    t->runAction(ProgressFromTo::create(0.5f, 100.f, 0.f));
    driver->advance(0.25f);
    EXPECT_NEAR(t->getPercentage(), 50.f, 5.f);  // one frame arms the action
    driver->advance(0.3f);
    EXPECT_FLOAT_EQ(t->getPercentage(), 0.f);
    t->setPercentage(250.f);
    EXPECT_FLOAT_EQ(t->getPercentage(), 100.f);
}

}  // namespace
}  // namespace engine::test
