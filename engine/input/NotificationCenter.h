// NotificationCenter: named notifications to observers registered by target and name.
// Posting calls every observer of that name in registration order; observers added or
// removed by a callback take effect for the next post.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Ref;

class NotificationCenter {
public:
    static NotificationCenter* getInstance();

    /// fn(object) on every post of `name`. A target may observe a name once; adding it
    /// again replaces the callback.
    void addObserver(const void* target, std::function<void(Ref*)> fn, const std::string& name);
    void removeObserver(const void* target, const std::string& name);
    /// Removes every observer of the target; returns how many.
    int removeAllObservers(const void* target);
    void postNotification(const std::string& name, Ref* object = nullptr);
    size_t observerCount(const std::string& name) const;

private:
    struct Observer {
        const void* target;
        std::string name;
        std::function<void(Ref*)> fn;
        bool alive;
    };
    std::vector<std::shared_ptr<Observer>> m_observers;
    int m_posting = 0;
};

}  // namespace engine
