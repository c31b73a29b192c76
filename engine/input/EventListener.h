// Event listeners: single-touch (one touch at a time, claimed in touch-began), multi-touch,
// keyboard and custom. Register them with the EventDispatcher.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/input/Event.h"

namespace engine {

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD, CUSTOM };
    Type getType() const { return m_type; }
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    bool isPaused() const { return m_paused; }
    bool isRegistered() const { return m_registered; }
    /// The node of a scene-graph-priority listener, else null.
    Node* getAssociatedNode() const { return m_node; }
    int getFixedPriority() const { return m_fixedPriority; }

protected:
    explicit EventListener(Type t) : m_type(t) {}
    friend class EventDispatcher;
    Type m_type;
    bool m_enabled = true;
    bool m_paused = false;
    bool m_registered = false;
    Node* m_node = nullptr;
    int m_fixedPriority = 0;
    unsigned m_order = 0;  // registration order, breaks priority ties
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    bool init() { return true; }

    /// Return true to claim the touch: its moved, ended and cancelled then come here only.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    /// A claimed touch is hidden from the listeners behind this one.
    void setSwallowTouches(bool on) { m_swallow = on; }
    bool isSwallowTouches() const { return m_swallow; }
    /// Touches this listener claimed that have not ended. A claim ends with its touch,
    /// whatever state the listener is in then, and when the listener is removed.
    size_t getClaimedTouchCount() const { return m_claimed.size(); }
    bool hasClaimed(const Touch* touch) const;

    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}

private:
    friend class EventDispatcher;
    bool m_swallow = false;
    std::vector<RefPtr<Touch>> m_claimed;  // held: a claimed touch's address is never reused
};

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static EventListenerTouchAllAtOnce* create();
    bool init() { return true; }
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

    EventListenerTouchAllAtOnce() : EventListener(Type::TOUCH_ALL_AT_ONCE) {}
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    bool init() { return true; }
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& name, std::function<void(EventCustom*)> fn);
    bool init(const std::string& name, std::function<void(EventCustom*)> fn);
    const std::string& getEventName() const { return m_name; }
    std::function<void(EventCustom*)> onEvent;

    EventListenerCustom() : EventListener(Type::CUSTOM) {}

private:
    std::string m_name;
};

}  // namespace engine
