// One running frame of the lane run with the field full of objects: the scheduler, the
// actions (the scroll, the lane moves, the bursts), the run's timers, the physics step with
// the objects' contacts and the scene visit, without drawing. Each scene is played for 25 s
// of its 30 and then built afresh (outside the timing), so every frame measured is running.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "BakedGame.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/gfx/Sprite.h"
#include "engine/testing/HeadlessDriver.h"
#include "minigames/GameTwo.h"
#include "record/GameData.h"

using namespace engine;

namespace {

constexpr int kFramesPerRun = 25 * 60;
constexpr int kExtraTiles = 10;  // tiles ahead of the run's own, 8 slots each

GameTwo* startRun(HeadlessDriver& driver) {
    random::seed(5);
    Scene* scene = GameTwo::createScene();
    Director::getInstance()->replaceScene(scene);
    driver.step(1);
    auto* game = static_cast<GameTwo*>(scene->getChildren().front());
    for (int i = 2; i < 2 + kExtraTiles; ++i) game->moveBj(i);
    while (!game->isRunning()) driver.step(1);
    return game;
}

}  // namespace

static void BM_LaneRunFrame(benchmark::State& state) {
    bench::useBakedGame();

    HeadlessDriver driver;
    Director::getInstance()->runWithScene(Scene::create());
    GameTwo* game = startRun(driver);
    int frames = 0;
    size_t objects = 0;
    for (auto _ : state) {
        if (frames == kFramesPerRun) {
            state.PauseTiming();
            game = startRun(driver);
            frames = 0;
            state.ResumeTiming();
        }
        driver.step(1);
        ++frames;
        objects = std::max(objects, game->getObjects().size());
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_LaneRunFrame)->Unit(benchmark::kMicrosecond);
