// Events and touches delivered by the event dispatcher.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace engine {

class Node;

/// One finger (or the mouse). Locations are in design points, origin bottom-left.
class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& location);
    int getID() const { return m_id; }
    Vec2 getLocation() const { return m_location; }
    Vec2 getPreviousLocation() const { return m_previous; }
    Vec2 getStartLocation() const { return m_start; }
    // Covers only the last setTouchInfo() step, not the whole drag; for that, subtract
    // getStartLocation() from getLocation().
    Vec2 getDelta() const { return m_location - m_previous; }
    void setTouchInfo(const Vec2& location);

    Touch() = default;
    bool init(int id, const Vec2& location);

private:
    int m_id = 0;
    Vec2 m_location, m_previous, m_start;
};

// Base of the events. The dispatcher picks its static_cast from m_type alone, so a subclass must
// pass the Type that matches its own class.
class Event {
public:
    enum class Type { TOUCH, KEYBOARD, CUSTOM };
    explicit Event(Type type) : m_type(type) {}
    virtual ~Event() = default;
    Type getType() const { return m_type; }
    /// The node of the listener being called (scene-graph listeners), else null.
    Node* getCurrentTarget() const { return m_currentTarget; }
    void setCurrentTarget(Node* n) { m_currentTarget = n; }
    // Takes effect once the current handler returns, when the dispatcher tests the flag. Nothing
    // in this class clears it, so a stopped event stays stopped if it is sent again.
    void stopPropagation() { m_stopped = true; }
    bool isStopped() const { return m_stopped; }

private:
    Type m_type;
    Node* m_currentTarget = nullptr;
    bool m_stopped = false;
};

// One event carries one code for its whole batch of touches; fingers in different phases need
// separate events.
class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
    EventTouch() : Event(Type::TOUCH) {}
    EventCode getEventCode() const { return m_code; }
    void setEventCode(EventCode c) { m_code = c; }
    const std::vector<Touch*>& getTouches() const { return m_touches; }
    void setTouches(const std::vector<Touch*>& t) { m_touches = t; }

private:
    EventCode m_code = EventCode::BEGAN;
    // Plain pointers that own nothing. EventDispatcher::handleTouches holds references only while
    // it dispatches, so a listener that wants a touch for longer must hold its own.
    std::vector<Touch*> m_touches;
};

class EventKeyboard : public Event {
public:
    enum class KeyCode {
        KEY_NONE,
        KEY_BACK,  ///< the phone's back key; the desktop maps Escape and Backspace to it
        KEY_ESCAPE,
        KEY_BACKSPACE,
        KEY_ENTER,
        KEY_SPACE,
        KEY_LEFT_ARROW,
        KEY_RIGHT_ARROW,
        KEY_UP_ARROW,
        KEY_DOWN_ARROW,
        KEY_MENU,
        KEY_OTHER,
    };
    // An event is either a press or a release; the flag decides which of the two keyboard
    // callbacks runs.
    EventKeyboard(KeyCode code, bool pressed) : Event(Type::KEYBOARD), m_code(code), m_pressed(pressed) {}
    KeyCode getKeyCode() const { return m_code; }
    bool isPressed() const { return m_pressed; }

private:
    KeyCode m_code;
    bool m_pressed;
};

class EventCustom : public Event {
public:
    explicit EventCustom(std::string name) : Event(Type::CUSTOM), m_name(std::move(name)) {}
    const std::string& getEventName() const { return m_name; }
    void setUserData(void* d) { m_userData = d; }
    void* getUserData() const { return m_userData; }

private:
    std::string m_name;
    // Borrowed and untyped: sender and listener must agree on the type, and the sender keeps the
    // data alive during the dispatch.
    void* m_userData = nullptr;
};

}  // namespace engine
