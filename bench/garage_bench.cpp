// The garage's busiest frame, logic alone (no drawing): the wash check in the frame in
// which the last wash stage completes — the dirt overlay replaced for the new
// cleanliness, the stages booked in one store transaction, the level panel rebuilt with
// its gauges and the level rule, the shine started. Goal: under 1 ms. And the whole
// garage built again after a level-up (below).
//
//   build/bench/garage_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include "BakedGame.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/gfx/ClippingNode.h"
#include "engine/testing/HeadlessDriver.h"
#include "garage/GameScene.h"
#include "garage/wexUISp.h"
#include "gui/MySprite.h"
#include "record/GameData.h"

using namespace engine;

namespace {

void BM_WashStageCompletes(benchmark::State& state) {
    bench::useBakedGame();
    HeadlessDriver driver;
    GameData* data = GameData::getInstance();
    data->setHeiBian(true);
    data->setLevelNumGX(false);
    data->setHomePageNum(3);
    data->setTotalMoney(1 << 30);
    Director::getInstance()->runWithScene(GameScene::createScene());
    driver.step(1);
    GameScene* garage = bench::runningLayer<GameScene>();
    if (!garage || !garage->getSponge()) return state.SkipWithError("no garage");
    // The sponge rests on the car for the whole run.
    const Rect car = wexUISp::getBoundingBoxNode(garage->getCarNode(), 0.9f, 0.8f);
    MySprite* sponge = garage->getSponge();
    sponge->setPosition(sponge->getParent()->convertToNodeSpace(Vec2(car.getMidX(), car.getMidY())));
    // With 1: the experience already stands at the level's threshold, so the rebuilt panel
    // gains a level and the level-up dialog is shown in the same frame.
    const bool levelUp = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        data->setNumberClean1(4);
        data->setLevelNum(1);
        data->setTotalExperience(levelUp ? 100 : 0);
        data->setButtonTouch(true);
        if (Node* dialog = garage->getLevelUpDialog()) dialog->removeFromParentAndCleanup(true);
        sponge->touchBeganFunc(nullptr, nullptr);
        sponge->setPosition(sponge->getParent()->convertToNodeSpace(Vec2(car.getMidX(), car.getMidY())));
        for (Node* child : garage->getDirtOverlay()->getChildren()) child->setOpacity(5);
        state.ResumeTiming();

        garage->update(1.f / 60.f);

        state.PauseTiming();
        if (data->getNumberClean1() != 5) state.SkipWithError("the stage did not complete");
        if (levelUp != (garage->getLevelUpDialog() != nullptr)) state.SkipWithError("level-up dialog");
        sponge->touchEndedFunc(nullptr, nullptr);
        driver.step(1);  // the old panel goes, the labels and the shine run a frame
        AutoreleasePool::current().drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WashStageCompletes)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The garage rebuilt after a level-up, logic alone: the dialog's button makes a new garage
// scene (every station, the car with its painted body, the catalog, the level panel) and
// the next frame puts it in place of the old one, which is destroyed. The frame of the
// tap and the frame after it are timed together. Goal: under 4 ms.
void BM_GarageRebuild(benchmark::State& state) {
    bench::useBakedGame();
    HeadlessDriver driver;
    GameData* data = GameData::getInstance();
    data->setHeiBian(true);
    data->setLevelNumGX(false);
    data->setHomePageNum(int(state.range(0)));
    Director::getInstance()->runWithScene(GameScene::createScene());
    driver.step(1);
    for (auto _ : state) {
        Director::getInstance()->replaceScene(GameScene::createScene());
        driver.step(1);
        state.PauseTiming();
        if (!bench::runningLayer<GameScene>()) state.SkipWithError("no garage");
        AutoreleasePool::current().drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GarageRebuild)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
