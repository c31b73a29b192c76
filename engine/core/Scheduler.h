// Scheduler: per-frame updates and timed callbacks, owned by the director.
//
// Order within one Scheduler::update(dt):
//   1. the action manager steps every running action (targets in the order they first
//      ran an action, each target's actions in the order they were run);
//   2. per-frame update callbacks, in the order they were scheduled;
//   3. timed callbacks, in the order they were scheduled.
// A callback scheduled during an update runs from the next update on. Its first update
// only arms it (the frame time that passed before it existed does not count), so a
// callback with delay d fires in the first frame in which d seconds have passed since.
// Timers catch up: an interval shorter than the frame fires several times in one frame.
// Paused targets neither advance nor fire.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class ActionManager;

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned REPEAT_FOREVER = 0xfffffffeu;

    Scheduler();
    ~Scheduler();

    void update(float dt);

    /// Per-frame callback for a target (one per target; scheduling again replaces it).
    void scheduleUpdate(const void* target, Callback fn, bool paused);
    void unscheduleUpdate(const void* target);

    /// fn every `interval` s (0 = every frame), `repeat` more times after the first,
    /// the first call after `delay` s. Replaces a callback with the same key on the target.
    void schedule(Callback fn, const void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, const void* target);
    bool isScheduled(const std::string& key, const void* target) const;
    /// Removes the target's timers and its per-frame callback.
    void unscheduleAllForTarget(const void* target);

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    ActionManager* getActionManager() const { return m_actionManager.get(); }

    /// Speed of scene time (1 = normal).
    void setTimeScale(float scale) { m_timeScale = scale; }
    float getTimeScale() const { return m_timeScale; }

    size_t timerCount() const;

private:
    struct Timer;
    struct UpdateEntry;
    void compact();

    std::vector<std::shared_ptr<UpdateEntry>> m_updates;
    std::vector<std::shared_ptr<Timer>> m_timers;
    std::unordered_map<const void*, bool> m_paused;
    std::unique_ptr<ActionManager> m_actionManager;
    float m_timeScale = 1.f;
    bool m_updating = false;
    bool m_needsCompact = false;
};

}  // namespace engine
