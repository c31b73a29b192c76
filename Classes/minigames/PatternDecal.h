// The body pattern of the player's car in the mini-games: the pattern picture of the
// record ("huawen_an_%d_1.png" with getHuaWen()) clipped to the outline of the garage
// car's body ("%dbisai_1_1.png" with getCarNum()), placed on the car node by car.
#pragma once

#include "engine/base/Math.h"

namespace engine {
class ClippingNode;
class Node;
}  // namespace engine

/// Where the clipping node stands on the car node, for car 1 to 4; (0, 0) for others.
engine::Vec2 patternDecalOffset(int car);

/// The clipping node with the pattern for a body of `body`'s size, or null when the
/// record has no pattern (getHuaWen() is 0). The caller adds it to the car node.
engine::ClippingNode* makePatternDecal(const engine::Node* body);
