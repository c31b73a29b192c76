/*
 * Steps actions, per-frame callbacks and timers on one scaled time step. Removing an entry marks
 * it dead; compact erases it at once outside an update, but only after the loops during one, so
 * indices stay valid while callbacks schedule and unschedule. Entries added during an update carry
 * a fresh flag that keeps them out of the loops until the next one. Pause state is kept per target
 * in m_paused and shared by both lists.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/ActionManager.h"

namespace engine {

namespace {
// Slack for rounding, so a timer whose summed frame times fall a hair short of its interval still
// fires in this frame.
constexpr double kTimeEpsilon = 1e-6;
}

// One timed callback. elapsed counts towards delay while useDelay is set and towards interval
// afterwards; executed counts every call, the delayed one included.
struct Scheduler::Timer {
    const void* target;
    std::string key;
    Callback fn;
    double interval;
    unsigned repeat;
    double delay;
    bool useDelay;
    double elapsed = -1.0;  // -1: not armed yet
    unsigned executed = 0;
    bool dead = false;
    bool fresh = true;  // scheduled during the current update

    bool forever() const { return repeat == REPEAT_FOREVER; }
};

struct Scheduler::UpdateEntry {
    const void* target;
    Callback fn;
    bool dead = false;
    bool fresh = true;
};

Scheduler::Scheduler() : m_actionManager(std::make_unique<ActionManager>()) {}
Scheduler::~Scheduler() = default;

void Scheduler::scheduleUpdate(const void* target, Callback fn, bool paused) {
    unscheduleUpdate(target);
    auto e = std::make_shared<UpdateEntry>();
    e->target = target;
    e->fn = std::move(fn);
    e->fresh = m_updating;
    m_updates.push_back(e);
    // A target that is already known keeps its pause state, and the paused argument then has no
    // effect.
    if (!m_paused.count(target)) m_paused[target] = paused;
}

void Scheduler::unscheduleUpdate(const void* target) {
    for (auto& e : m_updates)
        if (e->target == target && !e->dead) {
            e->dead = true;
            m_needsCompact = true;
        }
    if (!m_updating) compact();
}

void Scheduler::schedule(Callback fn, const void* target, float interval, unsigned repeat, float delay, bool paused,
                         const std::string& key) {
    unschedule(key, target);
    auto t = std::make_shared<Timer>();
    t->target = target;
    t->key = key;
    t->fn = std::move(fn);
    t->interval = std::max(0.f, interval);
    t->repeat = repeat;
    t->delay = std::max(0.f, delay);
    t->useDelay = delay > 0.f;
    t->fresh = m_updating;
    m_timers.push_back(t);
    if (!m_paused.count(target)) m_paused[target] = paused;
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    for (auto& t : m_timers)
        if (!t->dead && t->target == target && t->key == key) {
            t->dead = true;
            m_needsCompact = true;
        }
    if (!m_updating) compact();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    for (const auto& t : m_timers)
        if (!t->dead && t->target == target && t->key == key) return true;
    return false;
}

// Also forgets the pause state, so an object later created at the same address does not inherit
// it.
void Scheduler::unscheduleAllForTarget(const void* target) {
    for (auto& t : m_timers)
        if (t->target == target && !t->dead) {
            t->dead = true;
            m_needsCompact = true;
        }
    unscheduleUpdate(target);
    m_paused.erase(target);
    if (!m_updating) compact();
}

void Scheduler::pauseTarget(const void* target) {
    m_paused[target] = true;
    m_actionManager->pauseTarget(target);
}

void Scheduler::resumeTarget(const void* target) {
    m_paused[target] = false;
    m_actionManager->resumeTarget(target);
}

bool Scheduler::isTargetPaused(const void* target) const {
    auto it = m_paused.find(target);
    return it != m_paused.end() && it->second;
}

size_t Scheduler::timerCount() const {
    return static_cast<size_t>(std::count_if(m_timers.begin(), m_timers.end(), [](auto& t) { return !t->dead; }));
}

void Scheduler::compact() {
    if (!m_needsCompact) return;
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [](auto& t) { return t->dead; }), m_timers.end());
    m_updates.erase(std::remove_if(m_updates.begin(), m_updates.end(), [](auto& e) { return e->dead; }),
                    m_updates.end());
    m_needsCompact = false;
}

void Scheduler::update(float frameDt) {
    const double dt = static_cast<double>(frameDt) * m_timeScale;
    m_updating = true;
    // Cleared before the action manager runs, so whatever actions schedule below counts as new and
    // waits for the next update.
    for (auto& t : m_timers) t->fresh = false;
    for (auto& e : m_updates) e->fresh = false;

    m_actionManager->update(static_cast<float>(dt));

    // Index loops: callbacks may schedule more (appended, marked fresh, skipped this frame).
    for (size_t i = 0; i < m_updates.size(); ++i) {
        // A copy, since a reference into the vector would dangle when a callback schedules and the
        // vector grows.
        std::shared_ptr<UpdateEntry> e = m_updates[i];
        if (e->dead || e->fresh || isTargetPaused(e->target)) continue;
        e->fn(static_cast<float>(dt));
    }

    for (size_t i = 0; i < m_timers.size(); ++i) {
        std::shared_ptr<Timer> t = m_timers[i];
        if (t->dead || t->fresh || isTargetPaused(t->target)) continue;
        if (t->elapsed < 0.0) {
            t->elapsed = 0.0;
            continue;
        }
        t->elapsed += dt;
        auto finishIfDone = [&]() {
            // repeat counts the calls after the first: with repeat 2 the third call makes executed
            // 3, which exceeds it and ends the timer.
            if (!t->forever() && t->executed > t->repeat) {
                t->dead = true;
                m_needsCompact = true;
                return true;
            }
            return false;
        };
        if (t->useDelay) {
            if (t->elapsed + kTimeEpsilon < t->delay) continue;
            // Time beyond the delay is kept for the interval: delay 0.5 with 0.2 s frames fires at
            // 0.6 and carries about 0.1 over.
            t->elapsed -= t->delay;
            t->useDelay = false;
            ++t->executed;
            Callback fn = t->fn;  // the call may replace this timer
            fn(static_cast<float>(t->delay));
            if (t->dead || finishIfDone()) continue;
        }
        // Interval 0 takes all the elapsed time as its interval, and the last check in the loop
        // ends it after one call.
        double interval = t->interval > 0.0 ? t->interval : t->elapsed;
        while (!t->dead && t->elapsed + kTimeEpsilon >= interval) {
            // Interval 0.1 with 0.25 s elapsed gives two calls and leaves 0.05 s for the next
            // frame.
            t->elapsed -= interval;
            // The slack can leave a tiny negative value, which would read as not armed.
            if (t->elapsed < 0.0) t->elapsed = 0.0;
            ++t->executed;
            Callback fn = t->fn;
            fn(static_cast<float>(interval));
            if (t->dead || finishIfDone()) break;
            if (t->elapsed <= 0.0 || t->interval <= 0.0) break;
        }
    }

    m_updating = false;
    compact();
}

}  // namespace engine
