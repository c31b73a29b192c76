/*
 * Turns the car's three service counters into the next scene. The station is stored in GameData
 * before the garage scene is created.
 */
#include "minigames/RunExit.h"

#include "garage/Destinations.h"
#include "garage/GameScene.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "record/GameData.h"

using namespace engine;

RunExit chooseRunExit() {
    GameData* data = GameData::getInstance();
    const int clean = data->getNumberClean1();
    const int repair = data->getNumberRepairCar1();
    const int fuel = data->getNumberGasolineCar1();
    if (clean > 0 && repair > 0 && fuel > 0) return RunExit::LevelSelection;
    // The first empty counter wins: clean 5, repair 0 and fuel 0 store station 2.
    if (clean <= 0) data->setHomePageNum(3);
    else if (repair <= 0) data->setHomePageNum(2);
    else data->setHomePageNum(4);
    return RunExit::Garage;
}

void leaveRun() {
    if (chooseRunExit() == RunExit::LevelSelection) destinations::replaceWith(destinations::levelSelection(), "level selection");
    else Director::getInstance()->replaceScene(GameScene::createScene());
}
