// Building the whole decoration catalog of a garage: four tabs, the panel and the four
// lists of car 1 (44 item buttons, 40 price tags, the lock badges of a level-1 player and
// the four selection markers), from the sprite sheets in the frame cache.
//
//   build/bench/catalog_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include "BakedGame.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/testing/HeadlessDriver.h"
#include "garage/GameScene.h"
#include "record/GameData.h"

using namespace engine;

namespace {

void BM_DecorationFigure(benchmark::State& state) {
    bench::useBakedGame();
    HeadlessDriver driver;
    GameData* data = GameData::getInstance();
    data->setHeiBian(true);
    data->setHomePageNum(3);
    data->setCarNum(int(state.range(0)));
    Director::getInstance()->runWithScene(GameScene::createScene());
    driver.step(1);
    GameScene* garage = bench::runningLayer<GameScene>();
    for (auto _ : state) {
        garage->decorationFigure();  // replaces the catalog built before
        benchmark::DoNotOptimize(garage->getCatalogList(4));
        state.PauseTiming();
        AutoreleasePool::current().drain();
        state.ResumeTiming();
    }
    state.counters["tags"] = double(garage->getPriceTags().size());
}
BENCHMARK(BM_DecorationFigure)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
