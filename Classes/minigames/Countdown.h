// The countdown both mini-games open with: 3, 2, 1, GO. Each step is a picture at the
// screen centre, scale 2, that plays its sound and shrinks to nothing in 1 s; then the
// next step starts, and the shrunk picture is handed to the game's disposer 4 s later.
// The game starts when the GO picture has shrunk, 4 s after the first step.
#pragma once

#include <functional>

namespace engine {
class Node;
}

namespace countdown {

/// Number of steps: "shuzi_3.png", "shuzi_2.png", "shuzi_1.png", "shuzi_go.png".
constexpr int kSteps = 4;
/// Seconds one picture takes to shrink.
constexpr float kStepSeconds = 1.f;

/// Shows step `index` (0 to 3) on `parent`: its sound through the effect switch and its
/// picture; when the picture has shrunk, `next` runs, and 4 s later `dispose(picture)`.
/// An index outside 0 to 3 does nothing.
void showStep(engine::Node* parent, int index, std::function<void()> next,
              std::function<void(engine::Node*)> dispose);

}  // namespace countdown
