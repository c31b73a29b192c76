/*
 * Collects functions under a mutex and runs them in batches on the draining thread. The queue
 * lives in a separate heap object shared by all the methods.
 */
#include "engine/base/MainThreadQueue.h"

#include <mutex>
#include <vector>

namespace engine {

struct MainThreadQueue::Impl {
    mutable std::mutex mutex;
    std::vector<std::function<void()>> queue;
};

MainThreadQueue& MainThreadQueue::instance() {
    static MainThreadQueue q;
    return q;
}

MainThreadQueue::Impl& MainThreadQueue::impl() const {
    static Impl* i = new Impl();  // reachable from threads that outlive static destruction
    return *i;
}

void MainThreadQueue::post(std::function<void()> fn) {
    // Calling an empty std::function throws, so it is refused here rather than during a drain.
    if (!fn) return;
    std::lock_guard<std::mutex> lock(impl().mutex);
    impl().queue.push_back(std::move(fn));
}

size_t MainThreadQueue::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(impl().mutex);
        // Taking the whole queue lets the functions run unlocked: they can post without deadlock,
        // and clear() no longer affects this batch.
        batch.swap(impl().queue);
    }
    for (auto& fn : batch) fn();
    return batch.size();
}

size_t MainThreadQueue::pending() const {
    std::lock_guard<std::mutex> lock(impl().mutex);
    return impl().queue.size();
}

void MainThreadQueue::clear() {
    std::lock_guard<std::mutex> lock(impl().mutex);
    impl().queue.clear();
}

void runOnMainThread(std::function<void()> fn) { MainThreadQueue::instance().post(std::move(fn)); }

}  // namespace engine
