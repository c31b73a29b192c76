// The building blocks of a car's picture, for a car number and part values given
// explicitly. wexUISp's functions read those values from the player record and call
// these; the garage calls them with its own car number and keeps the pieces it changes
// later. Each piece comes positioned, with its local z set.
#pragma once

#include <array>

#include "engine/base/Math.h"

namespace engine {
class ClippingNode;
class Sprite;
}  // namespace engine

namespace car_pieces {

/// Frame "zhuangshi_<car>_<ornament>.png" placed by the ornament table, anchor
/// (0.5, 0.5), without animations.
engine::Sprite* ornament(int car, int ornament);

/// Car 2's ornament 9: four parts on `ornament`, turning 360 degrees (once, or forever),
/// placed from its centre. `forever` also moves the fourth part to (+54, +59) from
/// (+54, +95). Returns the parts in frame order ("zhuangshi_2_91.png" to "_94.png").
std::array<engine::Sprite*, 4> addTurningParts(engine::Sprite* ornament, bool forever);
/// Car 2's ornament 10: anchor (0.53, 0.12), rocking to -2 and +2 degrees forever.
void rock(engine::Sprite* ornament);
/// Car 3's ornaments 9 and 10 outside the garage: two lights on `ornament` at 180 (9) or
/// 170 (10) points left of its centre, fading in turn forever.
void addLightBar(engine::Sprite* ornament, int value);

/// Frame `format` with the car number ("bisai_%d_4.png", "%dbisai_1_1.png", ...) at the
/// car node's origin, z 0.
engine::Sprite* layer(const char* format, int car);
/// Tyre "tire_1_<tyre>.png" at car `car`'s left or right tyre place, z 3.
engine::Sprite* tyre(int car, int tyre, bool left);
/// The stock front bumper of `car`, transparent when `ornament` hides it; null for a car
/// without one.
engine::Sprite* bumper(int car, int ornament);

}  // namespace car_pieces
