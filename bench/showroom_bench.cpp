// One showroom rebuild as the game does it after every change of car: the new scene built
// and its first frame run, logic alone (no GPU, no Java shell), over the baked set with
// the home page's sheets in the frame cache and a store in a temporary folder. Goal: under
// 4 ms. One case per card state (car 1 owned, car 2 locked, car 3 for sale).
#include <benchmark/benchmark.h>

#include "BakedGame.h"
#include "progression/StartGame.h"
#include "record/GameData.h"
#include "engine/core/Director.h"
#include "engine/testing/HeadlessDriver.h"

using namespace engine;

namespace {

void BM_ShowroomRebuild(benchmark::State& state) {
    bench::useBakedGame();
    HeadlessDriver driver;
    GameData* data = GameData::getInstance();
    const int car = static_cast<int>(state.range(0));
    data->setNumberCar(car);
    if (car == 3) data->setNumberUnlock1(2);
    data->setLeftRight(true);
    data->setCarMoveTo(false);
    Director::getInstance()->runWithScene(StartGame::createScene());
    driver.step(2);
    for (auto _ : state) {
        Director::getInstance()->replaceScene(StartGame::createScene());
        driver.step(1);
        // The slide-in stays off, as after an unlock or a purchase.
        data->setCarMoveTo(false);
    }
    state.SetLabel(car == 1 ? "car 1 owned" : car == 2 ? "car 2 locked" : "car 3 for sale");
}
BENCHMARK(BM_ShowroomRebuild)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
