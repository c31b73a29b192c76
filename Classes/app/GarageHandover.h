// Where the home page hands over to: the garage scene. Until the garage exists this
// logs one line and yields no scene, so the home page stays at its full bar.
#pragma once

namespace engine {
class Scene;
}

engine::Scene* createGarageScene();
