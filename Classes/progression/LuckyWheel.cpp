/*
 * Picks where a spin stops and turns elapsed time into disc rotation. SpinCurve::aim must run
 * before progressAt, because it sets the constants that scale the curve.
 */
#include "progression/LuckyWheel.h"

#include <cmath>

#include "engine/base/Random.h"

namespace lucky {

int segmentCoins(int segment) {
    return segment >= 0 && segment < kSegmentCount ? kSegmentCoins[segment] : 0;
}

int segmentForDraw(double u, int pick) {
    if (u < 0.0625) return 7;
    if (u < 0.375) return pick;
    if (u < 0.625) return 4;
    // Segments 5 and 6 share the last 0.375 of the range, so each has a chance of 0.1875.
    return 5 + pick;
}

Target chooseTarget() {
    const double u = engine::random::random01();
    int pick = 0;
    if (u >= 0.0625 && u < 0.375) pick = engine::random::randomInt(0, 3);
    else if (u >= 0.625) pick = engine::random::randomInt(0, 1);
    const int segment = segmentForDraw(u, pick);
    const int spread = engine::random::randomInt(-kTargetSpread, kTargetSpread);
    return {segment, static_cast<float>(segment * 45 + spread)};
}

void SpinCurve::aim(int turns, float from, float to) {
    startAngle = from;
    targetAngle = to;
    totalTurn = (static_cast<float>(turns) * 360.f + to - from) * kDegToRad;
    updateConstants();
}

void SpinCurve::updateConstants() {
    offset = std::atan(-kKnee) / kScale;
    // Subtracting offset makes the turn 0 at t = 0, and this division makes it totalTurn at 7.5 s,
    // where d is 5.5.
    amplitude = totalTurn / (std::atan(2.f * (kDuration - kKnee)) / kScale - offset);
}

float SpinCurve::progressAt(float t) const {
    const float d = t - kKnee;
    return amplitude * (std::atan(d * (d > 0.f ? 2.f : 1.f)) / kScale - offset);
}

}  // namespace lucky
