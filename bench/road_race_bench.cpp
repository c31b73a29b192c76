// One racing frame of the road race, logic alone (no GPU): the physics step, spawning,
// pickups, the computer car's checks, clean-up and the scene visit, with the road full of
// pickups and barricades. Over the baked resource set; the store lives in a temporary folder.
#include <benchmark/benchmark.h>

#include "BakedGame.h"
#include "minigames/FKSprite.h"
#include "minigames/RoadRace.h"
#include "record/GameData.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessDriver.h"

using namespace engine;

namespace {

RoadRace* runningRace() {
    for (Node* child : Director::getInstance()->getRunningScene()->getChildren())
        if (auto* race = dynamic_cast<RoadRace*>(child)) return race;
    return nullptr;
}

// Pickups and barricades spread over the road ahead of both cars, held where they are so
// the road stays full however long the benchmark runs.
void fillRoad(RoadRace* race, int count) {
    for (int i = 0; i < count; ++i) {
        const float x = 560.f + 700.f * static_cast<float>(i) / static_cast<float>(count);
        if (i % 2 == 0) race->addFKSprite(i % 4 == 0 ? kTagExperience : kTagCoin);
        else race->addBarricades(i % 4 == 1 ? kTagBox : kTagStone);
        FKSprite* sprite = race->getObstacles().back().get();
        sprite->stopAllActions();
        sprite->setPositionX(x);
    }
}

}  // namespace

static void BM_RoadRaceFrame(benchmark::State& state) {
    const int obstacles = static_cast<int>(state.range(0));
    bench::useBakedGame();
    random::seed(1);
    GameData::getInstance()->setInformationThree(5);
    {
        HeadlessDriver driver;
        Director::getInstance()->runWithScene(RoadRace::createScene());
        driver.step();
        RoadRace* race = runningRace();
        for (int i = 0; i < 400 && race->getSpawnFrame() == 0; ++i) driver.step();
        fillRoad(race, obstacles);
        driver.step(2);
        int frames = 0;
        for (auto _ : state) {
            driver.step(1);
            if (++frames % 20 == 0) {
                state.PauseTiming();
                // Barricades that spawn on their own go back up the road before they reach the
                // car, and the road stays far from the finish: the race goes on.
                for (const auto& o : race->getObstacles())
                    if ((o->getTag() == kTagBox || o->getTag() == kTagStone) && o->getPositionX() < 600.f)
                        o->setPositionX(1250.f);
                if (frames % 2000 == 0)
                    race->getRoadContainer()->setPositionX(race->getRoadContainer()->getPositionX() + 12000.f);
                state.ResumeTiming();
            }
        }
        state.counters["obstacles"] = static_cast<double>(race->getObstacles().size());
        state.counters["lives_left"] = race->getLives();
    }
}
BENCHMARK(BM_RoadRaceFrame)->Arg(40)->Unit(benchmark::kMicrosecond);
