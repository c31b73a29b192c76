// The car pictures of the road race: the player car (mode 1, from the record) and the
// computer car (mode 2: car 1 with ornament 1 and tyre 1), their tyres, the crack overlay
// and the bounding boxes the race tests pickups with. The garage's static drawing functions
// take this over once they exist; until then this file draws the same pieces from the same
// frames at the same places, without the paint recolouring.
#pragma once

#include "engine/base/Math.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

namespace racecar {

/// The resting point of the car node: mode 2 and car 1 (0.5, 0.33), car 2 (0.5, 0.44),
/// car 3 (0.5, 0.46), car 4 (0.5, 0.3) of the 1280 by 720 design size.
engine::Vec2 setPositionCar(int mode);

/// The pieces the race keeps of the player car.
struct PlayerCar {
    engine::Node* car = nullptr;        ///< the car node, at setPositionCar(1)
    engine::Sprite* body = nullptr;     ///< the painted body
    engine::Sprite* smoke = nullptr;    ///< exhaust smoke on the body (z -1)
    engine::Node* cracks = nullptr;     ///< crack overlay on the car node
    engine::Node* dirt = nullptr;       ///< dirt overlay on the car node
};

/// The player car: ornament, under-body, body with its smoke, pattern decal, sticker,
/// cracks, dirt and mirror, in that order.
PlayerCar addCar();
/// The computer car: under-body, body, ornament and mirror.
engine::Node* addCarComputer();
/// The left or right tyre of `mode` at its place in the car node (z 3).
engine::Sprite* addCarTire(int mode, bool left);
/// A crack overlay for `body` (opacity by the condition counter), clipped to the body.
engine::Node* addLieWenCar(engine::Node* body);

/// The node's bounding box merged with its descendants', in world space at the origin, with
/// the width scaled by the node's scale × sx and the height by the node's scale × sy.
engine::Rect getBoundingBoxNode(const engine::Node* node, float sx, float sy);

}  // namespace racecar
