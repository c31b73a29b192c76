#include "engine/base/Ref.h"

#include <algorithm>

namespace engine {

namespace {
std::atomic<long> g_liveObjects{0};
}

Ref::Ref() { g_liveObjects.fetch_add(1, std::memory_order_relaxed); }

Ref::~Ref() {
    if (m_weak) m_weak->alive = false;
    g_liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

void Ref::release() {
    assert(m_refCount > 0 && "release on a destroyed object");
    if (--m_refCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().add(this);
    return this;
}

long Ref::liveObjects() { return g_liveObjects.load(std::memory_order_relaxed); }

const std::shared_ptr<detail::WeakControl>& Ref::weakControl() {
    if (!m_weak) m_weak = std::make_shared<detail::WeakControl>(this);
    return m_weak;
}

AutoreleasePool& AutoreleasePool::current() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drain() {
    // Releasing may destroy objects whose destructors autorelease others; keep going
    // until the pool is empty.
    while (!m_objects.empty()) {
        std::vector<Ref*> batch;
        batch.swap(m_objects);
        for (Ref* r : batch) r->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

}  // namespace engine
