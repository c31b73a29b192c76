// A tap (press, a frame, release, a frame) on a scene full of touch sprites: every sprite's
// listener is asked front-most first, the one hit claims the touch, runs its press and
// release feedback and its click. The garage's busiest screen has a few dozen buttons.
#include <benchmark/benchmark.h>

#include "gui/MySprite.h"
#include "gui/MySpritel.h"
#include "gui/wexUISpriteEx.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessDriver.h"

using namespace engine;

static void BM_TapAmongTouchSprites(benchmark::State& state) {
    const int sprites = static_cast<int>(state.range(0));
    HeadlessDriver driver;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    int clicks = 0;
    // Empty pictures given a size: the listeners and hit tests are what is measured.
    for (int i = 0; i < sprites; ++i) {
        Node* n;
        switch (i % 3) {
            case 0: n = MySprite::create("", [&clicks](Ref*) { ++clicks; }); break;
            case 1: n = MySpritel::create("none.png", [&clicks](Ref*) { ++clicks; }); break;
            default: n = wexUISpriteEx::create(); break;
        }
        n->setContentSize(Size(60, 40));
        n->setPosition(40.f + float(i % 20) * 62.f, 30.f + float(i / 20) * 42.f);
        scene->addChild(n, i % 5);
    }
    driver.step(2);
    // The sprite drawn first (asked last).
    const Vec2 target = scene->getChildren().front()->getPosition();
    for (auto _ : state) driver.tap(target);
    benchmark::DoNotOptimize(clicks);
    state.counters["clicks_per_tap"] = double(clicks) / double(state.iterations());
}
BENCHMARK(BM_TapAmongTouchSprites)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond);
