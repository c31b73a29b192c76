// The car paint and the car's build, over the baked resource set.
//
// Recolouring the largest body picture against a memory copy of the same bytes, in one
// run; the goal is within 3 times the copy. The same recolouring over noise of the same
// size shows the cost without flat runs (through the fastest loop, and through each loop
// the CPU can run). And one GameScene::addCar(): every piece from
// the sprite sheets, the body read whole from its file, recoloured and made a texture.
//
//   build/bench/paint_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "BakedGame.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/gfx/Image.h"
#include "engine/testing/HeadlessDriver.h"
#include "garage/CarTables.h"
#include "garage/GameScene.h"
#include "garage/PaintBlend.h"
#include "garage/wexUISp.h"
#include "record/GameData.h"

using namespace engine;

namespace {

// The body picture with the most pixels, as the paint reads it.
RefPtr<Image> largestBody() {
    bench::useBakedGame();
    RefPtr<Image> best;
    for (int car = 1; car <= car_tables::kCars; ++car) {
        RefPtr<Image> image(new Image());
        image->release();
        if (!image->initWithImageFile("game/" + std::to_string(car) + "bisai_1_1.png")) continue;
        if (!best || image->getDataLen() > best->getDataLen()) best = image;
    }
    return best;
}

void BM_RecolourLargestBody(benchmark::State& state) {
    RefPtr<Image> body = largestBody();
    if (!body) return state.SkipWithError("no body picture");
    // Recolouring in place again and again does the same work each time: the alpha bytes,
    // which decide what is touched, never change.
    const Color3B paint = car_tables::paintColour(3, 6);
    for (auto _ : state) {
        wexUISp::recolourPixels(body->getData(), body->getDataLen(), body->getWidth(), body->getHeight(), paint);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body->getDataLen()));
    state.counters["pixels"] = double(body->getWidth()) * body->getHeight();
    // How much of the picture is flat: blocks of eight equal pixels, and pixels equal to the
    // one before them.
    const uint32_t* px = reinterpret_cast<const uint32_t*>(body->getData());
    const size_t n = body->getDataLen() / 4;
    size_t flatBlocks = 0, repeats = 0, transparent = 0;
    for (size_t i = 0; i + 8 <= n; i += 8) {
        bool flat = true;
        for (size_t k = 1; k < 8; ++k) flat = flat && px[i + k] == px[i];
        flatBlocks += flat;
    }
    for (size_t i = 1; i < n; ++i) repeats += px[i] == px[i - 1];
    for (size_t i = 0; i < n; ++i) transparent += (px[i] >> 24) == 0;
    state.counters["flat_blocks"] = double(flatBlocks) / double(n / 8);
    state.counters["repeats"] = double(repeats) / double(n);
    state.counters["transparent"] = double(transparent) / double(n);
}
BENCHMARK(BM_RecolourLargestBody)->Unit(benchmark::kMicrosecond);

// Bytes from a fixed-seed generator, as many as the picture has: every pixel differs from
// its neighbours, and alpha is 0 in about one pixel of 256.
std::vector<unsigned char> noiseLike(const Image& picture) {
    std::vector<unsigned char> noise(picture.getDataLen());
    uint32_t x = 12345;
    for (auto& b : noise) {
        x = x * 1103515245u + 12345u;
        b = static_cast<unsigned char>(x >> 24);
    }
    return noise;
}

// The same size of picture with no flat runs at all: the recolouring's worst case.
void BM_RecolourNoise(benchmark::State& state) {
    RefPtr<Image> body = largestBody();
    if (!body) return state.SkipWithError("no body picture");
    std::vector<unsigned char> noise = noiseLike(*body);
    const Color3B paint = car_tables::paintColour(3, 6);
    for (auto _ : state) {
        wexUISp::recolourPixels(noise.data(), noise.size(), body->getWidth(), body->getHeight(), paint);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(noise.size()));
}
BENCHMARK(BM_RecolourNoise)->Unit(benchmark::kMicrosecond);

// The same noise through each loop this CPU can run (the argument counts from the fastest,
// which the paint uses, to the plain C++ one), for machines without the widest registers.
void BM_RecolourNoiseEachLoop(benchmark::State& state) {
    const auto& variants = paint_blend::variants();
    if (size_t(state.range(0)) >= variants.size()) return state.SkipWithError("no such loop here");
    const paint_blend::Variant& variant = variants[size_t(state.range(0))];
    RefPtr<Image> body = largestBody();
    if (!body) return state.SkipWithError("no body picture");
    std::vector<unsigned char> noise = noiseLike(*body);
    const Color3B paint = car_tables::paintColour(3, 6);
    for (auto _ : state) {
        variant.run(noise.data(), noise.size() / 4, paint);
        benchmark::ClobberMemory();
    }
    state.SetLabel(variant.name);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(noise.size()));
}
BENCHMARK(BM_RecolourNoiseEachLoop)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_MemcpyLargestBody(benchmark::State& state) {
    RefPtr<Image> body = largestBody();
    if (!body) return state.SkipWithError("no body picture");
    std::vector<unsigned char> copy(body->getDataLen());
    for (auto _ : state) {
        std::memcpy(copy.data(), body->getData(), body->getDataLen());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body->getDataLen()));
}
BENCHMARK(BM_MemcpyLargestBody)->Unit(benchmark::kMicrosecond);

void BM_AddCar(benchmark::State& state) {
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
        Node* car = garage->addCar();
        benchmark::DoNotOptimize(car);
        state.PauseTiming();
        AutoreleasePool::current().drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddCar)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
