/*
 * Returns a null scene on each call and logs its warning on the first only.
 */
#include "app/GarageHandover.h"

#include "engine/base/Log.h"

engine::Scene* createGarageScene() {
    static bool logged = false;
    if (!logged) {
        logged = true;
        ENGINE_LOG_WARN("HomePage", "the garage scene is missing; staying on the home page");
    }
    return nullptr;
}
