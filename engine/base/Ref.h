// Reference counting for engine objects, automatic release at the end of each frame,
// a retaining smart pointer (RefPtr) and a weak handle (WeakHandle) that reads null once
// its object is destroyed.
//
// Objects start with one reference. `create` functions call autorelease(), so the object
// lives until the end of the current frame unless something (a parent, a RefPtr) retains it.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Ref;

namespace detail {
/// Shared between an object and its weak handles; `alive` goes false in ~Ref.
struct WeakControl {
    Ref* object;
    bool alive = true;
    explicit WeakControl(Ref* o) : object(o) {}
};
}  // namespace detail

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() {
        assert(m_refCount > 0 && "retain on a destroyed object");
        ++m_refCount;
    }
    void release();
    /// Hands one reference to the current autorelease pool, released when the frame ends.
    Ref* autorelease();
    unsigned getReferenceCount() const { return m_refCount; }

    const std::shared_ptr<detail::WeakControl>& weakControl();

protected:
    Ref();
    virtual ~Ref();

private:
    unsigned m_refCount = 1;
    std::shared_ptr<detail::WeakControl> m_weak;
};

/// Objects handed to autorelease() are released when the pool drains (once per frame).
class AutoreleasePool {
public:
    static AutoreleasePool& current();
    void add(Ref* object) { m_objects.push_back(object); }
    /// Releases every object added so far, including ones added while draining.
    void drain();

private:
    std::vector<Ref*> m_objects;
};

/// Retaining pointer: holds one reference to its object while it points at it.
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : m_ptr(p) { if (m_ptr) m_ptr->retain(); }
    RefPtr(const RefPtr& o) : RefPtr(o.m_ptr) {}
    RefPtr(RefPtr&& o) noexcept : m_ptr(std::exchange(o.m_ptr, nullptr)) {}
    template <typename U>
    RefPtr(const RefPtr<U>& o) : RefPtr(static_cast<T*>(o.get())) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& o) { reset(o.m_ptr); return *this; }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) { reset(); m_ptr = std::exchange(o.m_ptr, nullptr); }
        return *this;
    }
    RefPtr& operator=(T* p) { reset(p); return *this; }
    RefPtr& operator=(std::nullptr_t) { reset(); return *this; }

    void reset(T* p = nullptr) {
        if (p) p->retain();
        T* old = std::exchange(m_ptr, p);
        if (old) old->release();
    }
    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    operator T*() const { return m_ptr; }

private:
    T* m_ptr = nullptr;
};

/// Non-owning handle that reads null once its object has been destroyed.
/// Use it for members that point at nodes owned by someone else.
template <typename T>
class WeakHandle {
public:
    WeakHandle() = default;
    WeakHandle(std::nullptr_t) {}
    WeakHandle(T* p) { *this = p; }
    WeakHandle& operator=(T* p) {
        m_control = p ? static_cast<Ref*>(p)->weakControl() : nullptr;
        m_ptr = p;
        return *this;
    }
    WeakHandle& operator=(std::nullptr_t) { m_control.reset(); m_ptr = nullptr; return *this; }

    T* get() const { return (m_control && m_control->alive) ? m_ptr : nullptr; }
    T* operator->() const {
        T* p = get();
        assert(p && "dereferencing an empty weak handle");
        return p;
    }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    void reset() { *this = nullptr; }

private:
    std::shared_ptr<detail::WeakControl> m_control;
    T* m_ptr = nullptr;
};

/// Creates an object with `new`, runs its init(args...) and autoreleases it; null when init fails.
template <typename T, typename... Args>
T* createAutoreleased(Args&&... args) {
    T* obj = new T();
    if (obj->init(std::forward<Args>(args)...)) {
        obj->autorelease();
        return obj;
    }
    obj->release();
    return nullptr;
}

}  // namespace engine
