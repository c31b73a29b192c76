// The wheel's rules apart from its layer: the prize table, the weighted target choice over
// a fixed seed, and the spin curve's start, end and speed.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "progression/LuckyWheel.h"
#include "engine/base/Random.h"

namespace {

TEST(LuckyWheelRules, SegmentsPayTheirCoinsAndNothingOutsideTheWheel) {
    const int coins[] = {10, 200, 50, 500, 10, 200, 50, 1000};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(lucky::segmentCoins(c), coins[c]) << c;
    EXPECT_EQ(lucky::segmentCoins(-1), 0);
    EXPECT_EQ(lucky::segmentCoins(8), 0);
}

TEST(LuckyWheelRules, DrawBandsMapToTheirSegments) {
    struct Case {
        double u;
        int pick;
        int segment;
    };
    const Case cases[] = {
        {0.0, 0, 7},      {0.0624999, 3, 7}, {0.0625, 0, 0}, {0.2, 2, 2},    {0.3749999, 3, 3},
        {0.375, 0, 4},    {0.6249999, 1, 4}, {0.625, 0, 5},  {0.625, 1, 6},  {0.9999999, 1, 6},
    };
    for (const Case& c : cases) EXPECT_EQ(lucky::segmentForDraw(c.u, c.pick), c.segment) << c.u << " " << c.pick;
}

// Over four million draws from a fixed seed every segment's share is within 0.1 percentage
// points of its odds, and every target angle lies within 15 degrees of its segment's
// centre, with every offset from -15 to 15 drawn.
TEST(LuckyWheelRules, TargetSharesMatchTheOddsOverMillionsOfDraws) {
    engine::random::seed(7);
    constexpr int kDraws = 4'000'000;
    const double odds[8] = {0.078125, 0.078125, 0.078125, 0.078125, 0.25, 0.1875, 0.1875, 0.0625};
    std::array<long, 8> hits{};
    std::array<long, 31> offsets{};
    for (int i = 0; i < kDraws; ++i) {
        const lucky::Target t = lucky::chooseTarget();
        ASSERT_GE(t.segment, 0);
        ASSERT_LT(t.segment, 8);
        ++hits[t.segment];
        const float offset = t.degrees - t.segment * 45.f;
        ASSERT_LE(std::fabs(offset), 15.f) << t.degrees;
        ASSERT_EQ(offset, std::round(offset));
        ++offsets[static_cast<int>(offset) + 15];
    }
    for (int c = 0; c < 8; ++c) {
        const double share = double(hits[c]) / kDraws;
        EXPECT_NEAR(share * 100.0, odds[c] * 100.0, 0.1) << "segment " << c;
    }
    for (int k = 0; k < 31; ++k) EXPECT_GT(offsets[k], 0) << "offset " << k - 15;
}

// For every target the wheel can choose, from several starting angles and with 6, 7 and 8
// turns, the curve starts where the disc stands, ends on the target (modulo full turns)
// and moves clockwise every frame by no more than the speed at the knee allows.
TEST(LuckyWheelRules, SpinCurveStartsInPlaceEndsOnTargetAndNeverJumps) {
    const float dt = 1.f / 60.f;
    for (float from : {0.f, 45.f, 300.f, 345.f}) {
        for (int turns = 6; turns <= 8; ++turns) {
            for (int segment = 0; segment < 8; ++segment) {
                for (int offset : {-15, 0, 15}) {
                    lucky::SpinCurve curve;
                    const float to = segment * 45.f + offset;
                    curve.aim(turns, from, to);
                    EXPECT_NEAR(curve.angleAt(0.f), from, 1e-3f);
                    const float end = curve.angleAt(lucky::kDuration);
                    EXPECT_NEAR(end, turns * 360.f + to, 0.05f);
                    float previous = from;
                    const float maxStep = 2.f * curve.totalTurn / (std::atan(11.f) + std::atan(2.f)) *
                                          lucky::kRadToDeg * dt * 1.001f;
                    for (int frame = 1; frame * dt <= lucky::kDuration; ++frame) {
                        const float angle = curve.angleAt(frame * dt);
                        ASSERT_GE(angle, previous - 1e-3f) << "frame " << frame;
                        ASSERT_LE(angle - previous, maxStep) << "frame " << frame;
                        previous = angle;
                    }
                }
            }
        }
    }
}

}  // namespace
