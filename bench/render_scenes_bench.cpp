// What each scene's idle frame costs to draw, on the headless surface with the software
// renderer on one thread (LP_NUM_THREADS=0 unless the environment sets it), beside the cost
// of one full-screen textured quad in the same run: the limit, one fill of the screen.
// Each frame is drawn as the game draws it (the renderer's overdraw cuts on) and, for the
// comparison, with every command drawn as it came (the counters ending in _uncut).
//
// Each case builds its scene as the game does over the baked set, lets it stand for a few
// seconds (its slide-ins done, the loader's pictures in), keeps the render queue of that
// frame and then only draws it, again and again, each draw waited for with glFinish. The
// time reported is the drawing with the cuts. The reference quad is a 1280 by 720 picture
// with some translucent pixels, so it is blended like a sprite. Counters:
//   fills        drawing time / the reference quad's (medians of the same run)
//   fill_ratio   pixels the frame's quads cover inside the screen / the screen's pixels
//   draw_calls, binds, quads   of the frame as drawn
//   ref_ms       the reference quad's median time
//
//   build/bench/render_scenes_bench --benchmark_repetitions=3
// GARAGE_FILL_REPORT=1 also prints, per scene, the batches that cover the most pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BakedGame.h"
#include "app/HomePage.h"
#include "app/Loading.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"
#include "engine/render/DrawList.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/HeadlessGLView.h"
#include "engine/render/TextureAlpha.h"
#include "engine/testing/HeadlessDriver.h"
#include "garage/GameScene.h"
#include "minigames/GameTwo.h"
#include "minigames/RoadRace.h"
#include "progression/ChooseClose.h"
#include "progression/StartGame.h"
#include "record/GameData.h"

using namespace engine;

namespace {

// Before any GL context exists: the software renderer reads it once.
const int kOneThread = setenv("LP_NUM_THREADS", "0", 0);

enum SceneCase : int { kLoading, kHome, kShowroom, kWheel, kRepair, kWash, kPump, kLevels, kRace, kLaneRun };
const char* const kNames[] = {"loading",       "home page",      "showroom",        "lucky wheel",
                              "garage repair", "garage wash",    "garage fuel pump", "level selection",
                              "road race",     "lane run"};

// Runs the case's scene as the game would reach it and leaves it standing.
void buildScene(SceneCase which, HeadlessDriver& driver) {
    GameData* data = GameData::getInstance();
    Director* d = Director::getInstance();
    random::seed(3);
    data->setHeiBian(true);  // the garage comes from the showroom, not from the home page
    data->setButtonTouch(true);
    switch (which) {
        case kLoading:
            d->runWithScene(Loading::createScene());
            driver.step(1);  // it hands over as soon as its two pictures are in
            return;
        case kHome:
            d->runWithScene(HomePage::createScene());
            bench::stand(driver, 0.3f);  // the bar half full
            return;
        case kShowroom:
        case kWheel:
            data->setCarLeftRight(true);
            data->setLeftRight(false);
            d->runWithScene(StartGame::createScene());
            bench::stand(driver, 3.f);
            if (which == kWheel) {
                if (auto* showroom = bench::runningLayer<StartGame>()) showroom->createOtherDlg();
                bench::stand(driver, 2.f);
            }
            return;
        case kRepair:
        case kWash:
        case kPump:
            data->setHomePageNum(2 + (which - kRepair));
            d->runWithScene(GameScene::createScene());
            bench::stand(driver, 3.f);
            return;
        case kLevels:
            d->runWithScene(ChooseClose::createScene());
            bench::stand(driver, 3.f);
            return;
        case kRace:
            d->runWithScene(RoadRace::createScene());
            bench::stand(driver, 6.f);
            return;
        case kLaneRun:
            d->runWithScene(GameTwo::createScene());
            bench::stand(driver, 6.f);
            return;
    }
}

Texture2D* referencePicture() {
    std::vector<unsigned char> px(size_t(1280) * 720 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = (unsigned char)(i * 7), px[i + 1] = (unsigned char)(i / 5), px[i + 2] = (unsigned char)(i / 4096);
        px[i + 3] = (i / 4) % 7 == 0 ? 160 : 255;
    }
    RefPtr<Image> image(new Image());
    image->release();
    image->initWithRawData(px.data(), 1280, 720);
    return Texture2D::createWithImage(image.get());
}

// The reference: one sprite over the whole design area.
RenderQueue referenceQueue(Texture2D* picture) {
    RenderQueue q;
    const Vec2 pos[4] = {{0, 0}, {1280, 0}, {0, 720}, {1280, 720}};
    const Vec2 uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    q.addQuad(picture, ShaderKind::Textured, BlendFunc::normal(), 0.f, pos, uv, Color4B::WHITE);
    return q;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void printFillReport(const char* name, const RenderQueue& queue, bool cuts) {
    TextureAlpha alpha;
    DrawList list;
    list.build(queue, Size(1280.f, 720.f), cuts ? &alpha : nullptr);
    std::vector<const DrawBatch*> batches;
    double total = 0.;
    for (const DrawBatch& b : list.batches())
        if (b.type == DrawCommand::Type::Triangles) {
            batches.push_back(&b);
            total += b.area;
        }
    std::sort(batches.begin(), batches.end(), [](const DrawBatch* a, const DrawBatch* b) { return a->area > b->area; });
    std::fprintf(stderr, "%s%s: fill %.2f in %zu batches; the largest:\n", name, cuts ? " (cuts)" : "",
                 total / (1280. * 720.), batches.size());
    for (size_t i = 0; i < batches.size() && i < 16; ++i) {
        const DrawBatch& b = *batches[i];
        // The texels under the batch's quads: how many are clear, how many opaque.
        double clear = 0, opaque = 0, all = 0;
        if (b.texture && b.texture->getPixels()) {
            const int tw = b.texture->getPixelsWide(), th = b.texture->getPixelsHigh();
            const unsigned char* px = b.texture->getPixels();
            for (uint32_t k = 0; k + 6 <= b.indexCount; k += 6) {
                float u0 = 1, v0 = 1, u1 = 0, v1 = 0;
                for (int j = 0; j < 6; ++j) {
                    const Vertex& v = list.vertices()[list.indices()[b.firstIndex + k + j]];
                    u0 = std::min(u0, v.u), u1 = std::max(u1, v.u), v0 = std::min(v0, v.v), v1 = std::max(v1, v.v);
                }
                for (int y = int(v0 * th); y < int(v1 * th); ++y)
                    for (int x = int(u0 * tw); x < int(u1 * tw); ++x) {
                        const unsigned char a = px[(size_t(y) * tw + x) * 4 + 3];
                        clear += a == 0, opaque += a == 255, all += 1;
                    }
            }
        }
        std::fprintf(stderr, "  %5.2f  %-34s quads %4u  blend %x/%x%s%s  clear %3.0f%% opaque %3.0f%%\n",
                     b.area / (1280. * 720.), b.texture ? b.texture->getPath().c_str() : "(colour)", b.indexCount / 6,
                     b.blend.src, b.blend.dst, b.shader == ShaderKind::Greyscale ? " grey" : "", b.opaque ? " opaque" : "",
                     all ? 100 * clear / all : 0., all ? 100 * opaque / all : 0.);
    }
}

void BM_SceneIdleFrame(benchmark::State& state) {
    (void)kOneThread;
    const auto which = static_cast<SceneCase>(state.range(0));
    bench::useBakedGame();
    // The scene runs on the logic alone; only its kept frame is drawn.
    HeadlessDriver driver;
    buildScene(which, driver);
    RefPtr<HeadlessGLView> view(HeadlessGLView::create(1280, 720));
    if (!view) return state.SkipWithError("no headless GL surface");
    const RenderQueue frame = Director::getInstance()->getRenderQueue();
    RefPtr<Texture2D> picture = referencePicture();
    const RenderQueue reference = referenceQueue(picture.get());
    GLRenderer* renderer = view->getRenderer();
    static bool reported[kLaneRun + 1] = {};
    if (std::getenv("GARAGE_FILL_REPORT") && !reported[which]) {
        printFillReport(kNames[which], frame, false);
        printFillReport(kNames[which], frame, true);
    }
    reported[which] = true;

    using Clock = std::chrono::steady_clock;
    // One draw of `q`, waited for; the renderer draws it even when it equals the last.
    auto timeDraw = [&](const RenderQueue& q, bool cuts) {
        renderer->setOverdrawCuts(cuts);
        renderer->forgetLastFrame();
        const Clock::time_point start = Clock::now();
        view->render(q);
        renderer->finish();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    // Uploads and the driver's first compile of each state, then what each way costs.
    timeDraw(reference, false);
    FrameCost cost[2];
    for (int cuts = 0; cuts < 2; ++cuts) {
        timeDraw(frame, cuts);
        timeDraw(frame, cuts);
        cost[cuts] = renderer->getLastFrameCost();
    }

    std::vector<double> times[2], fill;
    for (auto _ : state) {
        const double s = timeDraw(frame, true);
        state.SetIterationTime(s);
        times[1].push_back(s);
        times[0].push_back(timeDraw(frame, false));
        fill.push_back(timeDraw(reference, false));
    }
    const double ref = median(fill);
    for (int cuts = 0; cuts < 2; ++cuts) {
        const std::string suffix = cuts ? "" : "_uncut";
        state.counters["fills" + suffix] = ref > 0. ? median(times[cuts]) / ref : 0.;
        state.counters["fill_ratio" + suffix] = cost[cuts].fill;
        state.counters["draw_calls" + suffix] = double(cost[cuts].drawCalls);
        state.counters["binds" + suffix] = double(cost[cuts].textureBinds);
        state.counters["quads" + suffix] = double(cost[cuts].quads);
    }
    state.counters["ref_ms"] = ref * 1e3;
    state.SetLabel(kNames[which]);
}
BENCHMARK(BM_SceneIdleFrame)->DenseRange(kLoading, kLaneRun)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
