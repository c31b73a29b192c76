#include "engine/base/Ref.h"

namespace engine {

Ref::Ref() = default;

Ref::~Ref() {
    if (m_weak) m_weak->alive = false;
}

void Ref::release() {
    assert(m_refCount > 0 && "release on a destroyed object");
    if (--m_refCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().add(this);
    return this;
}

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

}  // namespace engine
