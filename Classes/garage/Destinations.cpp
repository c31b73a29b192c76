#include "garage/Destinations.h"

#include <set>
#include <string>

#include "progression/ChooseClose.h"
#include "progression/StartGame.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"

namespace destinations {

namespace {
// The game's own scenes.
constexpr SceneFactory kShowroom = &StartGame::createScene;
constexpr SceneFactory kLevelSelection = &ChooseClose::createScene;

SceneFactory s_showroomForTesting = nullptr;
SceneFactory s_levelSelectionForTesting = nullptr;
// Names whose missing scene has been logged.
std::set<std::string> s_logged;
}  // namespace

SceneFactory showroom() { return s_showroomForTesting ? s_showroomForTesting : kShowroom; }

SceneFactory levelSelection() { return s_levelSelectionForTesting ? s_levelSelectionForTesting : kLevelSelection; }

bool replaceWith(SceneFactory factory, const char* name) {
    if (!factory) {
        // insert().second is true only for a name not yet in the set; `name` must not be null, as
        // it becomes a std::string.
        if (s_logged.insert(name).second) ENGINE_LOG_WARN("GameScene", "the %s scene is missing; staying in the garage", name);
        return false;
    }
    engine::Scene* scene = factory();
    // A factory that yields no scene also leaves the running one in place, but without a log line.
    if (!scene) return false;
    engine::Director::getInstance()->replaceScene(scene);
    return true;
}

void setShowroomForTesting(SceneFactory factory) {
    s_showroomForTesting = factory;
    s_logged.clear();
}

void setLevelSelectionForTesting(SceneFactory factory) {
    s_levelSelectionForTesting = factory;
    // The set is shared, so the showroom's name is forgotten here too.
    s_logged.clear();
}

}  // namespace destinations
