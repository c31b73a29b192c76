// Shared set-up for the pixel tests: a headless GL view of 1280 by 720 driven frame by
// frame, a scene, solid and patterned textures made in memory, and pixel probes in design
// points.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/Texture2D.h"
#include "engine/render/HeadlessGLView.h"
#include "engine/testing/HeadlessDriver.h"
#include "support/EngineReset.h"

namespace engine::test {

struct Rgba {
    int r, g, b, a;
};

inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

/// True when every channel is within `tol` of the expected value.
inline bool near(const Rgba& c, const Rgba& want, int tol = 3) {
    return std::abs(c.r - want.r) <= tol && std::abs(c.g - want.g) <= tol && std::abs(c.b - want.b) <= tol &&
           std::abs(c.a - want.a) <= tol;
}

#define EXPECT_PIXEL(actual, ...) EXPECT_PRED2([](const ::engine::test::Rgba& a, const ::engine::test::Rgba& b) { return ::engine::test::near(a, b); }, actual, (::engine::test::Rgba __VA_ARGS__))

/// A texture of w x h pixels filled by `fill(x, y)` (x, y from the top-left).
template <typename Fill>
Texture2D* makeTexture(int w, int h, Fill fill, const std::string& path = "") {
    std::vector<unsigned char> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba c = fill(x, y);
            unsigned char* p = &px[(size_t(y) * w + x) * 4];
            p[0] = (unsigned char)c.r, p[1] = (unsigned char)c.g, p[2] = (unsigned char)c.b, p[3] = (unsigned char)c.a;
        }
    RefPtr<Image> image(new Image());
    image->release();
    image->initWithRawData(px.data(), w, h);
    Texture2D* t = Texture2D::createWithImage(image.get());
    if (t && !path.empty()) t->setPath(path);
    return t;
}

inline Texture2D* solidTexture(int w, int h, Rgba c) {
    return makeTexture(w, h, [c](int, int) { return c; });
}

/// The view's picture, RGBA rows from the top (a failure, and empty, when it cannot be read).
inline std::vector<unsigned char> readFrame(GLView* view) {
    std::vector<unsigned char> px;
    int w = 0, h = 0;
    EXPECT_TRUE(view && view->readPixels(px, w, h)) << "the view's picture cannot be read";
    return px;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = HeadlessGLView::create(frameWidth(), frameHeight());
        ASSERT_NE(view, nullptr) << "no headless GL surface (EGL surfaceless)";
        driver = std::make_unique<HeadlessDriver>(1.f / 60.f, view);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override {
        driver.reset();
        resetEngineState();
    }

    virtual int frameWidth() const { return 1280; }
    virtual int frameHeight() const { return 720; }

    /// Draws one frame and reads it back.
    void frame() {
        driver->step(1);
        ASSERT_TRUE(view->readPixels(pixels, width, height));
    }
    /// The pixel at window pixel (x, y), y down.
    Rgba windowPixel(int x, int y) const {
        const unsigned char* p = &pixels[(size_t(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    /// The pixel covering design point (x, y), y up.
    Rgba at(float x, float y) const {
        Rect vp = view->getViewportRect();
        int px = int(vp.origin.x + x * view->getScaleX());
        int py = int(vp.origin.y + (720.f - y) * view->getScaleY());
        if (py >= height) py = height - 1;
        return windowPixel(px, py);
    }

    HeadlessGLView* view = nullptr;
    std::unique_ptr<HeadlessDriver> driver;
    Scene* scene = nullptr;
    std::vector<unsigned char> pixels;
    int width = 0, height = 0;
};

}  // namespace engine::test
