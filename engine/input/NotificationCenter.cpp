/*
 * Sends named notifications to observers, each a callback stored with a target pointer and a name.
 * Posting calls the matching ones before it returns, in order of registration. Removal marks an
 * observer dead; dead entries are erased at once or, during a post, when the outermost post ends.
 */
#include "engine/input/NotificationCenter.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {

NotificationCenter* NotificationCenter::getInstance() {
    static NotificationCenter center;
    return &center;
}

void NotificationCenter::addObserver(const void* target, std::function<void(Ref*)> fn, const std::string& name) {
    // Registering the same target and name again replaces the old callback and moves the observer
    // to the end of the order.
    removeObserver(target, name);
    m_observers.push_back(std::make_shared<Observer>(Observer{target, name, std::move(fn), true}));
}

void NotificationCenter::removeObserver(const void* target, const std::string& name) {
    for (auto& o : m_observers)
        if (o->alive && o->target == target && o->name == name) o->alive = false;
    if (!m_posting)
        m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(), [](auto& o) { return !o->alive; }),
                          m_observers.end());
}

// Returns how many live observers were removed, so a repeated call gives 0.
int NotificationCenter::removeAllObservers(const void* target) {
    int n = 0;
    for (auto& o : m_observers)
        if (o->alive && o->target == target) {
            o->alive = false;
            ++n;
        }
    if (!m_posting)
        m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(), [](auto& o) { return !o->alive; }),
                          m_observers.end());
    return n;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    ENGINE_LOG_DEBUG("notify", "post %s", name.c_str());
    // Callbacks may grow or shrink m_observers, so the loop runs over shared copies. Observers
    // added meanwhile wait for the next post, and those removed are skipped by the alive test.
    std::vector<std::shared_ptr<Observer>> snapshot;
    for (auto& o : m_observers)
        if (o->alive && o->name == name) snapshot.push_back(o);
    ++m_posting;
    for (auto& o : snapshot)
        if (o->alive) o->fn(object);
    --m_posting;
    if (!m_posting)
        m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(), [](auto& o) { return !o->alive; }),
                          m_observers.end());
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    return static_cast<size_t>(std::count_if(m_observers.begin(), m_observers.end(),
                                             [&](auto& o) { return o->alive && o->name == name; }));
}

}  // namespace engine
