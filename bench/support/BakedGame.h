// What the scene benchmarks share: the game's world as it stands once the home page has
// loaded, logic alone (no view, no Java shell). The baked resource set with the English
// folder on the search path, the picture decode hook, the home page's sheets in the frame
// cache, a store in a temporary folder (removed when the process ends), and the log kept
// off standard error.
#pragma once

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessDriver.h"

namespace bench {

/// Sets up all of the above once per process; later calls do nothing.
void useBakedGame();

/// Steps frames for `seconds` of scene time, letting the texture loader finish in between.
void stand(engine::HeadlessDriver& driver, float seconds);

/// The running scene's game layer (its first child) as T, or null.
template <class T>
T* runningLayer() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<T*>(scene->getChildren().front());
}

}  // namespace bench
