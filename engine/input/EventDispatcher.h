// EventDispatcher: delivers touches, keys and custom events to listeners.
//
// Order: fixed-priority listeners below 0 (lowest first), then scene-graph listeners
// (the node drawn front-most first), then fixed-priority listeners of 0 and above.
// Single-touch listeners: touch-began asks each in order; the first that returns true
// claims the touch and gets its moved, ended and cancelled; a swallowing claimer hides
// the touch from every listener after it. Listeners of nodes that are off the stage are
// paused. Adding or removing during a dispatch takes effect for the next event. A claim
// ends with its touch (ended or cancelled) whatever state its listener is in, and goes
// when its listener is removed, so a later touch is never delivered to a stale claimant.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/input/Event.h"
#include "engine/input/EventListener.h"

namespace engine {

class Node;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    /// priority must not be 0 (0 is where the scene-graph listeners sit).
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    EventListenerCustom* addCustomEventListener(const std::string& name, std::function<void(EventCustom*)> fn);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& name);
    void removeEventListenersForType(EventListener::Type type);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);

    /// Touch input from the platform, in design points. ids identify fingers.
    void handleTouchesBegin(const std::vector<int>& ids, const std::vector<Vec2>& points);
    void handleTouchesMove(const std::vector<int>& ids, const std::vector<Vec2>& points);
    void handleTouchesEnd(const std::vector<int>& ids, const std::vector<Vec2>& points);
    void handleTouchesCancel(const std::vector<int>& ids, const std::vector<Vec2>& points);
    /// Fingers currently down.
    size_t activeTouchCount() const { return m_activeTouches.size(); }
    /// The touch is down (began, not yet ended or cancelled).
    bool isTouchActive(const Touch* touch) const;

    size_t listenerCount() const;
    bool hasListenersForTarget(const Node* node) const;
    /// The single-touch listeners a touch beginning now would be offered to (registered,
    /// enabled, not paused), in the order it would be offered; nothing of theirs is called.
    /// For tools that look at what the screen would answer.
    std::vector<EventListenerTouchOneByOne*> touchListenersInOrder();

private:
    void addListener(EventListener* listener);
    void unregister(EventListener* listener);
    void endClaims(Touch* touch);
    std::vector<EventListener*> sortedListeners(EventListener::Type type);
    void dispatchTouchEvent(EventTouch* event);
    void handleTouches(EventTouch::EventCode code, const std::vector<int>& ids, const std::vector<Vec2>& points);
    void purge();

    std::vector<RefPtr<EventListener>> m_listeners;
    std::vector<RefPtr<EventListener>> m_toAdd;
    std::vector<std::pair<int, RefPtr<Touch>>> m_activeTouches;
    unsigned m_order = 0;
    int m_dispatching = 0;
    bool m_enabled = true;
};

}  // namespace engine
