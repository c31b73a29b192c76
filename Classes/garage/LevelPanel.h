// The level and coin panel shared by the garage (GameScene::starSprite) and by the showroom
// and the level selection (wexUISp::starSprite): the pieces both build the same way, and
// the level rule that the experience bar applies to the record.
//
// Main thread only.
#pragma once

#include "engine/base/Math.h"

namespace engine {
class Node;
class ProgressTimer;
class Sprite;
}  // namespace engine

namespace level_panel {

/// Whose bar it is: the garage shows the level-up dialog and keeps the bar at the old
/// level's threshold; the other scenes show no dialog and measure a gained level against
/// the new threshold.
enum class Owner { Garage, Elsewhere };

struct Outcome {
    bool levelUp = false;
    float percent = 0.f;  // what the experience bar shows
};

/// The level rule on the record's level, experience and conversion flag (see the panel's
/// header comment in GameSceneLevel.cpp); the writes form one transaction. At most one
/// level is gained; a surplus waits for the next call.
Outcome applyLevelRule(Owner owner);

/// The panel's picture, "xuanchejiemian_4_5.png", centred at (571, screen height - 9).
engine::Sprite* base();
/// Adds the coin and level readouts around `expBar` (already made by the caller, which
/// applies the level rule first, so the level shown is the new one).
void addReadouts(engine::Node* panel, engine::Node* expBar);

/// A bar progress display of `frame` at `pos`, filling from the left.
engine::ProgressTimer* bar(const char* frame, const engine::Vec2& pos, float percent);
/// The gauge of a tab: units x 20 percent, with the marker and the sparkle.
engine::ProgressTimer* gauge(float units, float fx, float fy, float state, engine::Node* tab);
/// The stub gauge under a state tab's gauge: a random 3 to 5 percent.
engine::ProgressTimer* stubGauge(float fx, float fy, float state, engine::Node* tab);
engine::Sprite* marker(float x, float y, float state);
engine::Node* sparkle(float x, float y);
/// The glow of the active tab.
engine::Sprite* glow();

/// The offsets of the panel's children from its centre.
namespace offset {
inline const engine::Vec2 kModels{-482.f, -53.f};
inline const engine::Vec2 kRepair{-328.f, -53.f};
inline const engine::Vec2 kDecoration{-166.f, -53.f};
inline const engine::Vec2 kStartGame{-9.f, -53.f};
inline const engine::Vec2 kExp{434.f, -30.f};
}  // namespace offset

/// Where a tab's gauge sits, as fractions of the tab.
constexpr float kGaugeX = 0.46f;
constexpr float kGaugeY = 0.255f;

}  // namespace level_panel
