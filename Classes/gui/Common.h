// Layout helpers shared by every scene: positions as fractions of the visible size, of a
// node's content size or of a given size (the game's design space is 1280 by 720).
#pragma once

#include "engine/base/Math.h"

namespace engine {
class Node;
}

/// (width × x, height × y) of the visible size: perVec2(0.5, 0.5) is the screen centre.
engine::Vec2 perVec2(float x, float y);
/// The same fractions of `node`'s content size.
engine::Vec2 perVec2(float x, float y, const engine::Node* node);
/// The same fractions of `size`.
engine::Vec2 perVec2(float x, float y, const engine::Size& size);
