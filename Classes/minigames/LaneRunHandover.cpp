/*
 * Returns a null scene on every call, but writes the warning only the first time.
 */
#include "minigames/LaneRunHandover.h"

#include "engine/base/Log.h"

engine::Scene* createLaneRunScene() {
    static bool logged = false;
    if (!logged) {
        logged = true;
        ENGINE_LOG_WARN("ChooseClose", "the lane run scene is missing; staying on the level selection");
    }
    return nullptr;
}
