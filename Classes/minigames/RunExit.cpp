#include "minigames/RunExit.h"

#include "app/GarageHandover.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "record/GameData.h"

using namespace engine;

namespace {
// The level selection is not in this tree yet: log once and stay.
Scene* createLevelSelectionScene() {
    static bool logged = false;
    if (!logged) {
        logged = true;
        ENGINE_LOG_WARN("RunExit", "the level selection scene is missing; staying");
    }
    return nullptr;
}
}  // namespace

RunExit chooseRunExit() {
    GameData* data = GameData::getInstance();
    const int clean = data->getNumberClean1();
    const int repair = data->getNumberRepairCar1();
    const int fuel = data->getNumberGasolineCar1();
    if (clean > 0 && repair > 0 && fuel > 0) return RunExit::LevelSelection;
    if (clean <= 0) data->setHomePageNum(3);
    else if (repair <= 0) data->setHomePageNum(2);
    else data->setHomePageNum(4);
    return RunExit::Garage;
}

void leaveRun() {
    Scene* next = chooseRunExit() == RunExit::LevelSelection ? createLevelSelectionScene() : createGarageScene();
    if (next) Director::getInstance()->replaceScene(next);
}
