// The lucky wheel's rules, apart from its layer: the eight segments and their prizes, the
// weighted choice of the segment a spin stops on, and the arctangent speed curve of a spin.
//
// A spin to x degrees turns the disc from its previous target angle through n full turns
// (6 to 8) plus the way to x in 7.5 s: along atan(d) up to the knee at 2 s (d = t - 2 < 0)
// and along atan(2d) after it, so it is fastest at the knee and comes to rest at x.
#pragma once

namespace lucky {

constexpr int kSegmentCount = 8;
/// Coins of segment c; segment c is drawn c x 45 degrees anticlockwise from the top.
constexpr int kSegmentCoins[kSegmentCount] = {10, 200, 50, 500, 10, 200, 50, 1000};
/// A spin stops within this many degrees of its segment's centre.
constexpr int kTargetSpread = 15;

constexpr float kKnee = 2.0f;
constexpr float kScale = 150.0f;
constexpr float kDuration = 7.5f;
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

/// Coins for a segment; 0 outside 0..7.
int segmentCoins(int segment);

/// The segment for a uniform draw u in [0, 1) and, where the band holds several segments,
/// a uniform integer `pick` of that band: u < 0.0625 gives 7; u < 0.375 gives 0..3 (pick
/// 0..3); u < 0.625 gives 4; otherwise 5..6 (pick 0..1).
int segmentForDraw(double u, int pick);

struct Target {
    int segment;
    float degrees;  ///< segment x 45 plus a whole number in -15..15
};
/// Chooses a target from the engine's shared random generator.
Target chooseTarget();

/// The curve of one spin.
struct SpinCurve {
    float totalTurn = 16.f * 3.14159265f;  ///< radians
    float amplitude = 0.f;                 ///< K
    float offset = 0.f;
    float startAngle = 0.f;   ///< degrees, the disc's angle when the spin starts
    float targetAngle = 0.f;  ///< degrees

    /// Sets the constants for a spin of `turns` full turns from `from` to `to` degrees.
    void aim(int turns, float from, float to);
    /// Recomputes the amplitude and offset for the current total turn.
    void updateConstants();
    /// The turn done after t seconds, in radians.
    float progressAt(float t) const;
    /// The disc's rotation (degrees, clockwise) after t seconds.
    float angleAt(float t) const { return progressAt(t) * kRadToDeg + startAngle; }
};

}  // namespace lucky
