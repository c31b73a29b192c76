/*
 * Holds the single director and drives its frames and scene changes. With a scene already running,
 * a change is only recorded in m_nextScene, and drawScene() carries it out through setNextScene()
 * once the scheduler and the scene's systems have run; with none running, the scene enters at
 * once. After end(), the next drawScene() tears down through purge(), which destroyInstance() uses
 * as well.
 */
#include "engine/core/Director.h"

#include <chrono>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/ActionManager.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/input/EventDispatcher.h"

namespace engine {

namespace {
Director* g_director = nullptr;
}

Director* Director::getInstance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

bool Director::hasInstance() { return g_director != nullptr; }

void Director::destroyInstance() {
    if (!g_director) return;
    // Runs while g_director is still set, so exit code that calls getInstance() reaches this
    // director and does not create another.
    g_director->purge();
    delete g_director;
    g_director = nullptr;
}

Director::Director()
    : m_scheduler(std::make_unique<Scheduler>()), m_dispatcher(std::make_unique<EventDispatcher>()) {}

Director::~Director() = default;

ActionManager* Director::getActionManager() const { return m_scheduler->getActionManager(); }

void Director::purge() {
    if (m_runningScene) {
        m_runningScene->onExitTransitionDidStart();
        m_runningScene->onExit();
        m_runningScene->cleanup();
    }
    m_runningScene = nullptr;
    // A waiting scene has not entered yet, so it is released without exit calls.
    m_nextScene = nullptr;
    AutoreleasePool::current().drain();
    m_queue.clear();
}

void Director::setOpenGLView(GLView* view) { m_view = view; }

Size Director::getWinSize() const { return m_view ? m_view->getDesignResolutionSize() : Size(1280.f, 720.f); }
Size Director::getVisibleSize() const { return m_view ? m_view->getVisibleSize() : getWinSize(); }
Vec2 Director::getVisibleOrigin() const { return m_view ? m_view->getVisibleOrigin() : Vec2::ZERO; }

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (m_runningScene) {
        replaceScene(scene);
        return;
    }
    m_nextScene = scene;
    setNextScene();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!m_runningScene) {
        runWithScene(scene);
        return;
    }
    m_nextScene = scene;
}

void Director::setNextScene() {
    RefPtr<Scene> next = m_nextScene;
    // Cleared before any scene code runs, so a replaceScene() made in the new scene's onEnter() is
    // not wiped out and waits for the next frame.
    m_nextScene = nullptr;
    if (m_runningScene) {
        RefPtr<Scene> old = m_runningScene;
        m_runningScene = nullptr;
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
        // `old` goes out of scope here: the scene is destroyed unless held elsewhere
        // (an autorelease from this frame keeps it until the pool drains).
    }
    m_runningScene = next;
    if (m_runningScene) {
        m_runningScene->onEnter();
        m_runningScene->onEnterTransitionDidFinish();
    }
}

void Director::end() { m_ending = true; }

void Director::stopAnimation() { m_animating = false; }
void Director::startAnimation() { m_animating = true; }

void Director::drawScene(float dt) {
    // Tested before m_animating, so end() takes effect with the animation stopped too.
    if (m_ending) {
        purge();
        return;
    }
    if (!m_animating) return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();

    MainThreadQueue::instance().drain();
    m_scheduler->update(dt);
    if (m_runningScene) m_runningScene->updateSystems(dt);
    // The scheduler's pass is over by now, so the old scene is not torn down in the middle of one
    // of its own actions or timers. A replacement asked for during that pass already takes over in
    // this frame.
    if (m_nextScene) setNextScene();

    m_queue.clear();
    if (m_runningScene) m_runningScene->visit(m_queue, AffineTransform::identity(), false);
    const Clock::time_point drawStart = Clock::now();
    if (m_view && !m_drawingSkipped) m_view->render(m_queue);
    const Clock::time_point drawEnd = Clock::now();

    m_totalTime += dt;
    ++m_totalFrames;
    AutoreleasePool::current().drain();
    const Clock::time_point end = Clock::now();
    m_lastDrawSeconds = std::chrono::duration<double>(drawEnd - drawStart).count();
    // With the four marks at 0, 4, 10 and 11 ms, drawing took 6 ms and logic 4 + 1 = 5 ms.
    m_lastLogicSeconds = std::chrono::duration<double>((drawStart - start) + (end - drawEnd)).count();
}

}  // namespace engine
