// Where the level selection starts the lane run. Until the lane run exists this logs one
// line and yields no scene, so the level selection stays up.
#pragma once

namespace engine {
class Scene;
}

engine::Scene* createLaneRunScene();
