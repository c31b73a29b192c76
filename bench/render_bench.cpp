// Frame time of the renderer on the headless surface (llvmpipe without a GPU) at 1280 by 720:
// 500 sprites cut from one sheet (one batch) against 500 sprites with a texture each (500 draw
// calls), rotated, straight-alpha blended, linearly filtered; the argument is the sprite's side
// in points (32: 0.6 screens of fill, 64: 2.2 screens). A frame is the director's visit plus
// the GL draw, waited for with glFinish.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/HeadlessGLView.h"
#include "engine/testing/HeadlessDriver.h"

namespace {

using namespace engine;

Texture2D* makeTexture(int w, int h, unsigned seed) {
    std::vector<unsigned char> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = (unsigned char)(seed * 37 + i), px[i + 1] = (unsigned char)(seed * 91), px[i + 2] = (unsigned char)(i / 7);
        px[i + 3] = (i / 4) % 5 == 0 ? 128 : 255;
    }
    RefPtr<Image> image(new Image());
    image->release();
    image->initWithRawData(px.data(), w, h);
    return Texture2D::createWithImage(image.get());
}

void runFrames(benchmark::State& state, bool oneSheet) {
    const int side = int(state.range(0));
    HeadlessGLView* view = HeadlessGLView::create(1280, 720);
    if (!view) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    HeadlessDriver driver(1.f / 60.f, view);
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    RefPtr<Texture2D> sheet = makeTexture(512, 512, 1);
    for (int i = 0; i < 500; ++i) {
        Sprite* s = oneSheet ? Sprite::createWithTexture(sheet.get(), Rect(float(i % 8) * 64, float(i / 8 % 8) * 64,
                                                                           float(side), float(side)))
                             : Sprite::createWithTexture(makeTexture(side, side, unsigned(i)));
        s->setPosition(float(32 + (i * 53) % 1216), float(32 + (i * 97) % 656));
        s->setRotation(float(i % 12) * 30.f);
        scene->addChild(s);
    }
    driver.step(2);  // uploads
    GLRenderer* renderer = view->getRenderer();
    renderer->finish();
    for (auto _ : state) {
        renderer->forgetLastFrame();  // the sprites stand still: draw them again all the same
        driver.step(1);
        renderer->finish();
    }
    state.counters["draw_calls"] = double(renderer->getLastDrawCalls());
}

void BM_500SpritesOneSheet(benchmark::State& state) { runFrames(state, true); }
void BM_500SpritesOwnTextures(benchmark::State& state) { runFrames(state, false); }

BENCHMARK(BM_500SpritesOneSheet)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_500SpritesOwnTextures)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
