/*
 * Drives the director frame by frame, either on the real clock or with a fixed dt, and passes
 * background changes to the game's callbacks. Both loops give the director one more drawScene
 * after it starts ending, so it can close the running scene.
 */
#include "engine/platform/Application.h"

#include <chrono>
#include <thread>

#include "engine/core/Director.h"
#include "engine/core/GLView.h"

namespace engine {

namespace {
Application* g_app = nullptr;
GLContextAttrs g_attrs;
}  // namespace

Application::Application() { g_app = this; }

Application::~Application() {
    // A newer Application may have taken over the pointer; it must not be cleared then.
    if (g_app == this) g_app = nullptr;
}

Application* Application::getInstance() { return g_app; }

void Application::setGLContextAttrs(const GLContextAttrs& attrs) { g_attrs = attrs; }
GLContextAttrs Application::getGLContextAttrs() { return g_attrs; }

void Application::enterBackground() {
    if (m_background) return;
    // Set before the callback, so a nested call from inside it returns at once.
    m_background = true;
    applicationDidEnterBackground();
}

void Application::enterForeground() {
    if (!m_background) return;
    m_background = false;
    applicationWillEnterForeground();
}

bool Application::runFrames(int frames, float dt) {
    Director* d = Director::getInstance();
    for (int i = 0; i < frames; ++i) {
        if (d->isEnding()) {
            d->drawScene(dt);  // lets the director end the running scene
            return false;
        }
        if (GLView* v = d->getOpenGLView()) v->pollEvents();
        d->drawScene(dt);
    }
    return !d->isEnding();
}

int Application::run() {
    initGLContextAttrs();
    if (!applicationDidFinishLaunching()) return 1;
    using clock = std::chrono::steady_clock;
    Director* d = Director::getInstance();
    auto last = clock::now();
    while (true) {
        GLView* view = d->getOpenGLView();
        if (view) {
            view->pollEvents();
            if (view->windowShouldClose()) d->end();
        }
        auto now = clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        // A long stall (a debugger, a suspended laptop) must not fast-forward the game.
        if (dt > 0.25f) dt = d->getAnimationInterval();
        // Read before drawing: an end requested during this frame still gets one closing drawScene
        // in the next pass.
        bool ending = d->isEnding();
        d->drawScene(dt);
        if (ending) break;
        // Counted from the frame's start, so drawing time is part of the interval; an overlong
        // frame does not sleep.
        auto frameEnd = now + std::chrono::duration_cast<clock::duration>(
                                  std::chrono::duration<float>(d->getAnimationInterval()));
        std::this_thread::sleep_until(frameEnd);
    }
    if (GLView* view = d->getOpenGLView()) view->end();
    return 0;
}

}  // namespace engine
