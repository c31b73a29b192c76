// Director: runs the scene and the frames.
//
// One frame (drawScene), on the main thread, in this order:
//   1. run the functions queued for the main thread (MainThreadQueue);
//   2. the scheduler: actions, per-frame updates, timers (see Scheduler.h);
//   3. the running scene's systems (its physics world, when stepping automatically);
//   4. a pending scene replacement: the old scene exits, is cleaned up and released (so it
//      is destroyed unless someone else holds it), then the new one enters;
//   5. visit the running scene into the render queue and hand it to the view;
//   6. drain the autorelease pool.
// While the animation is stopped (the app in the background) frames do nothing.
#pragma once

#include <memory>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/core/RenderQueue.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Scene;
class Scheduler;

class Director {
public:
    static Director* getInstance();
    static bool hasInstance();
    /// Ends the running scene, clears scheduler, actions and listeners and deletes the
    /// director; the next getInstance() makes a fresh one (tests, process end).
    static void destroyInstance();

    Scheduler* getScheduler() const { return m_scheduler.get(); }
    ActionManager* getActionManager() const;
    EventDispatcher* getEventDispatcher() const { return m_dispatcher.get(); }

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return m_view.get(); }

    void runWithScene(Scene* scene);
    /// The new scene takes over at the next frame; the old one is then destroyed.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return m_runningScene.get(); }
    /// True while a replacement waits for the next frame.
    bool hasPendingScene() const { return m_nextScene.get() != nullptr; }
    Scene* getPendingScene() const { return m_nextScene.get(); }

    /// Asks the main loop to stop; the running scene is ended at the next frame.
    void end();
    bool isEnding() const { return m_ending; }

    /// The design size (1280 by 720 when no view sets another).
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    /// Pixels of the resources per design point (1 unless the platform sets another);
    /// loaders of pixel-measured data divide by it.
    void setContentScaleFactor(float factor) { m_contentScaleFactor = factor; }
    float getContentScaleFactor() const { return m_contentScaleFactor; }

    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return m_animating; }

    /// Runs one frame of dt seconds (see the order above).
    void drawScene(float dt);
    /// Skipped, frames still run everything and visit the scene into the render queue, but
    /// the view does not draw it (a headless run that looks at no pixels).
    void setDrawingSkipped(bool skipped) { m_drawingSkipped = skipped; }
    bool isDrawingSkipped() const { return m_drawingSkipped; }
    /// Seconds of scene time since the director started.
    double getTotalTime() const { return m_totalTime; }
    unsigned getTotalFrames() const { return m_totalFrames; }
    float getAnimationInterval() const { return m_animationInterval; }
    void setAnimationInterval(float seconds) { m_animationInterval = seconds; }
    /// Wall-clock seconds the last drawn frame spent in logic (queue, scheduler, systems,
    /// scene change, visit, pool) and in the view's drawing; 0 before the first frame.
    double getLastLogicSeconds() const { return m_lastLogicSeconds; }
    double getLastDrawSeconds() const { return m_lastDrawSeconds; }
    /// The last frame's render queue (tests inspect batching).
    const RenderQueue& getRenderQueue() const { return m_queue; }

private:
    Director();
    ~Director();
    void setNextScene();
    void purge();

    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<EventDispatcher> m_dispatcher;
    RefPtr<GLView> m_view;
    RefPtr<Scene> m_runningScene;
    RefPtr<Scene> m_nextScene;
    RenderQueue m_queue;
    bool m_animating = true;
    bool m_ending = false;
    bool m_drawingSkipped = false;
    double m_totalTime = 0.0;
    unsigned m_totalFrames = 0;
    double m_lastLogicSeconds = 0.0;
    double m_lastDrawSeconds = 0.0;
    float m_animationInterval = 1.f / 60.f;
    float m_contentScaleFactor = 1.f;
};

}  // namespace engine
