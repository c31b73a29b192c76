// The frame that follows a lost GL context, per scene: the context destroyed and a new one
// made, then the last frame drawn again, which first makes every GL object again (the
// programs and buffers, and every texture uploaded so far: pictures read again from their
// files on a few threads, labels rendered again, the car body painted again, kept pixels
// uploaded), waited for with glFinish. Each case runs its scene as the game does, on a
// 1280 by 720 headless view, and lets it stand for a few seconds first. Counters:
//   objects_ms   of the time, the making of the GL objects again
//   textures     textures made again; read, made, kept: from files, sources, kept pixels
//   gpu_mb       the pixels of the textures on the GPU (RGBA, 4 bytes a pixel)
//   cpu_mb       of them, the pixels the CPU side still holds (before textures let go of
//                the pixels they can have again, the CPU held all of gpu_mb)
//   rss_mb       the process's resident memory (the software renderer's textures included)
//
//   build/bench/context_loss_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

#include "BakedGame.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/HeadlessGLView.h"
#include "engine/testing/HeadlessDriver.h"
#include "garage/GameScene.h"
#include "minigames/GameTwo.h"
#include "minigames/RoadRace.h"
#include "progression/ChooseClose.h"
#include "progression/StartGame.h"
#include "record/GameData.h"

using namespace engine;

namespace {

struct SceneCase {
    const char* name;
    std::function<void(HeadlessDriver&)> reach;  // runs the scene and lets it stand
};

void showroom(HeadlessDriver& driver) {
    GameData::getInstance()->setCarLeftRight(true);
    GameData::getInstance()->setLeftRight(false);
    Director::getInstance()->runWithScene(StartGame::createScene());
    bench::stand(driver, 3.f);
}

std::function<void(HeadlessDriver&)> garageAt(int station, int level = 3, int experience = 0) {
    return [=](HeadlessDriver& driver) {
        GameData* data = GameData::getInstance();
        data->setHeiBian(true);
        data->setButtonTouch(true);
        data->setHomePageNum(station);
        data->setLevelNum(level);
        data->setTotalExperience(experience);
        Director::getInstance()->runWithScene(GameScene::createScene());
        bench::stand(driver, 3.f);
    };
}

const SceneCase kCases[] = {
    {"showroom", showroom},
    {"lucky wheel",
     [](HeadlessDriver& driver) {
         showroom(driver);
         if (auto* s = bench::runningLayer<StartGame>()) s->createOtherDlg();
         bench::stand(driver, 2.f);
     }},
    {"garage repair", garageAt(2)},
    {"garage wash", garageAt(3)},
    {"garage fuel pump", garageAt(4)},
    {"level-up dialog", garageAt(3, 2, 230)},
    {"level selection",
     [](HeadlessDriver& driver) {
         Director::getInstance()->runWithScene(ChooseClose::createScene());
         bench::stand(driver, 3.f);
     }},
    {"road race",
     [](HeadlessDriver& driver) {
         Director::getInstance()->runWithScene(RoadRace::createScene());
         bench::stand(driver, 6.f);
     }},
    {"race results",
     [](HeadlessDriver& driver) {
         Director::getInstance()->runWithScene(RoadRace::createScene());
         bench::stand(driver, 4.f);
         if (auto* race = bench::runningLayer<RoadRace>()) race->addGameOver(true, 1);
         bench::stand(driver, 2.f);
     }},
    {"lane run",
     [](HeadlessDriver& driver) {
         Director::getInstance()->runWithScene(GameTwo::createScene());
         bench::stand(driver, 6.f);
     }},
};

double residentMiB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0.;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::atol(line + 6);
    std::fclose(f);
    return kib / 1024.;
}

void BM_FrameAfterALostContext(benchmark::State& state) {
    const SceneCase& c = kCases[state.range(0)];
    bench::useBakedGame();
    random::seed(3);
    RefPtr<HeadlessGLView> view(HeadlessGLView::create(1280, 720));
    if (!view) return state.SkipWithError("no headless GL surface");
    Director::getInstance()->setOpenGLView(view.get());
    HeadlessDriver driver(1.f / 60.f, view.get());
    c.reach(driver);
    GLRenderer* renderer = view->getRenderer();
    renderer->finish();

    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!view->loseContext(true)) return state.SkipWithError("the context could not be made again");
        renderer->finish();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    const GLRenderer::ContextRestore& r = renderer->getLastRestore();
    const GLRenderer::TextureMemory memory = renderer->getTextureMemory();
    state.counters["objects_ms"] = r.seconds * 1e3;
    state.counters["textures"] = double(r.textures);
    state.counters["read"] = double(r.readAgain);
    state.counters["made"] = double(r.madeAgain);
    state.counters["kept"] = double(r.kept);
    state.counters["gpu_mb"] = double(memory.uploaded) / (1 << 20);
    state.counters["cpu_mb"] = double(memory.heldOnCpu) / (1 << 20);
    state.counters["rss_mb"] = residentMiB();
    state.SetLabel(c.name);
    Director::getInstance()->setOpenGLView(nullptr);
}
BENCHMARK(BM_FrameAfterALostContext)
    ->DenseRange(0, int(sizeof kCases / sizeof kCases[0]) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace
