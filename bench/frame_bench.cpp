// One frame of game logic with many nodes each running an action: the scheduler, the
// action manager and the scene visit (no GPU). Reported per node per frame.
#include <benchmark/benchmark.h>

#include "engine/core/Director.h"
#include "engine/core/IntervalActions.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessDriver.h"

using namespace engine;

static void BM_FrameWithRunningActions(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    HeadlessDriver driver;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    for (int i = 0; i < nodes; ++i) {
        Node* n = Node::create();
        n->setPosition(static_cast<float>(i % 1280), static_cast<float>(i % 720));
        n->setContentSize(Size(10, 10));
        scene->addChild(n, i % 7);
        auto* move = MoveBy::create(0.5f, Vec2(20, 0));
        auto* back = MoveBy::create(0.5f, Vec2(-20, 0));
        n->runAction(RepeatForever::create(Sequence::create(move, back)));
    }
    driver.step(2);
    for (auto _ : state) driver.step(1);
    state.counters["ns_per_node"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * nodes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithRunningActions)->Arg(2000)->Unit(benchmark::kMicrosecond);
