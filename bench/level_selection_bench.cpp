// The level selection's frames, logic alone (no drawing), the store in a temporary
// folder. The scene is built as the game builds it (a new scene in place of the running
// one and its first frame), from a record whose lane run waits on its allowance:
//   build      the two tiles, the panel and the lane run's countdown
//   level-up   the same with the level-up notice on top (rays, confetti, the new level;
//              the level booked)
//   idle       a frame of the scene standing, its countdown checked once a second
//
//   build/bench/level_selection_bench
#include <benchmark/benchmark.h>

#include "BakedGame.h"
#include "progression/ChooseClose.h"
#include "record/GameData.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/testing/HeadlessDriver.h"

using namespace engine;

namespace {

enum Frame : int { kBuild, kLevelUp, kIdle };
const char* const kFrameNames[] = {"build", "level-up", "idle"};

void BM_LevelSelectionFrame(benchmark::State& state) {
    bench::useBakedGame();
    const Frame measured = static_cast<Frame>(state.range(0));
    HeadlessDriver driver;
    GameData* data = GameData::getInstance();
    GameData::updateTurnTabelGameTime();  // the lane run played a moment ago
    data->setLevelNum(1);
    data->setTotalExperience(0);
    Director::getInstance()->runWithScene(ChooseClose::createScene());
    driver.step(2);
    for (auto _ : state) {
        if (measured == kIdle) {
            driver.step(1);
            continue;
        }
        state.PauseTiming();
        data->setLevelNum(1);
        data->setTotalExperience(measured == kLevelUp ? 100 : 0);
        state.ResumeTiming();

        Director::getInstance()->replaceScene(ChooseClose::createScene());
        driver.step(1);

        state.PauseTiming();
        ChooseClose* scene = bench::runningLayer<ChooseClose>();
        if (!scene || (measured == kLevelUp) != (scene->getLevelUpNotice() != nullptr)) {
            state.SkipWithError("not the scene the case asks for");
            break;
        }
        AutoreleasePool::current().drain();
        state.ResumeTiming();
    }
    state.SetLabel(kFrameNames[measured]);
}
BENCHMARK(BM_LevelSelectionFrame)->Arg(kBuild)->Arg(kLevelUp)->Arg(kIdle)->Unit(benchmark::kMicrosecond);

}  // namespace
