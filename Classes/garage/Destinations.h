// Where the garage leads: the car showroom (the left arrow at the repair station, and the
// hand-over of a garage entered from the home page) and the level selection (the way out
// at the fuel pump). Each destination is a scene factory; one that is null (the level
// selection, until it is built) keeps the garage where it is, with one log line.
#pragma once

namespace engine {
class Scene;
}

namespace destinations {

using SceneFactory = engine::Scene* (*)();

/// StartGame::createScene.
SceneFactory showroom();
/// ChooseClose::createScene once the level selection exists.
SceneFactory levelSelection();

/// Replaces the running scene with a new scene from `factory` and returns true; for a null
/// factory logs "<name> scene is missing" (once per name) and returns false.
bool replaceWith(SceneFactory factory, const char* name);

/// Tests stand in for a destination; null gives the game's own back. Either also forgets
/// which missing scenes were logged.
void setShowroomForTesting(SceneFactory factory);
void setLevelSelectionForTesting(SceneFactory factory);

}  // namespace destinations
