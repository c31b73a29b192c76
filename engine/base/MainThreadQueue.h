// Functions queued for the main thread. Any thread may post; the director drains the
// queue at the start of every frame, in posting order. Functions posted while draining
// run in the next frame.
#pragma once

#include <functional>

namespace engine {

class MainThreadQueue {
public:
    static MainThreadQueue& instance();

    void post(std::function<void()> fn);
    /// Runs everything posted before this call; returns how many ran. Main thread only.
    size_t drain();
    size_t pending() const;
    /// Drops queued functions without running them (tests, shutdown).
    void clear();

private:
    MainThreadQueue() = default;
    struct Impl;
    Impl& impl() const;
};

/// Shorthand for MainThreadQueue::instance().post(fn).
void runOnMainThread(std::function<void()> fn);

}  // namespace engine
