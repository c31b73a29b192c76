/*
 * Routes touches, keys and custom events to registered listeners. Finger input enters through
 * handleTouches, which maps platform ids to held Touch objects and passes one EventTouch to
 * dispatchEvent; keys and custom events go to dispatchEvent directly. A dispatch works on a sorted
 * snapshot that holds references, and tests a listener's flags just before calling it. While
 * m_dispatching is above zero, additions wait in m_toAdd and removals only clear m_registered;
 * purge settles both lists when the outermost dispatch ends. Nothing here locks, so calls must not
 * overlap from several threads.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {

// Climbs from `node` towards the root, so the cost is the node's depth, not the size of the
// ancestor's subtree. A null `node` gives false.
bool isAncestorOrSelf(const Node* ancestor, const Node* node) {
    for (const Node* n = node; n; n = n->getParent())
        if (n == ancestor) return true;
    return false;
}

}  // namespace

// A removed listener keeps no claims: the next touch it sees is a new one.
void EventDispatcher::unregister(EventListener* listener) {
    // This flag is the removal itself: a running dispatch may still hold the listener in its
    // snapshot and skips it on this test. The reference is dropped later, in purge.
    listener->m_registered = false;
    listener->m_node = nullptr;
    if (listener->m_type == EventListener::Type::TOUCH_ONE_BY_ONE)
        static_cast<EventListenerTouchOneByOne*>(listener)->m_claimed.clear();
}

// Matches by address and looks at no flags, so paused and disabled listeners lose the claim too.
// Erasing a claim releases a reference to the touch, so the caller must still hold one;
// handleTouches does so with `hold`.
void EventDispatcher::endClaims(Touch* touch) {
    for (auto* list : {&m_listeners, &m_toAdd})
        for (auto& l : *list) {
            if (l->m_type != EventListener::Type::TOUCH_ONE_BY_ONE) continue;
            auto& claimed = static_cast<EventListenerTouchOneByOne*>(l.get())->m_claimed;
            claimed.erase(std::remove_if(claimed.begin(), claimed.end(), [&](auto& t) { return t.get() == touch; }),
                          claimed.end());
        }
}

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    for (auto& l : m_listeners) l->m_registered = false;
}

void EventDispatcher::addListener(EventListener* listener) {
    assert(listener && !listener->m_registered && "listener already registered");
    if (!listener || listener->m_registered) return;
    listener->m_registered = true;
    // A listener that is removed and added again gets a fresh number and so counts as the newest.
    listener->m_order = ++m_order;
    // sortedListeners reads only m_listeners, so a listener parked in m_toAdd is skipped even by a
    // nested dispatch that a handler starts; it goes live when the outermost one ends.
    if (m_dispatching) m_toAdd.emplace_back(listener);
    else m_listeners.emplace_back(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    assert(node && "scene-graph listener needs a node");
    if (!listener || !node) return;
    listener->m_node = node;
    listener->m_fixedPriority = 0;
    // A listener added before its node is running hears nothing until
    // resumeEventListenersForTarget clears this flag.
    listener->m_paused = !node->isRunning();
    addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    assert(priority != 0 && "fixed priority 0 is reserved for scene-graph listeners");
    if (!listener) return;
    listener->m_node = nullptr;
    listener->m_fixedPriority = priority;
    listener->m_paused = false;
    addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& name,
                                                             std::function<void(EventCustom*)> fn) {
    auto* l = EventListenerCustom::create(name, std::move(fn));
    // Priority 1 places it after negative priorities and scene-graph listeners; among equals, the
    // earlier registration is called first.
    addEventListenerWithFixedPriority(l, 1);
    return l;
}

// Does nothing for a listener that is not registered, so a second removal has no effect. Outside a
// dispatch, purge may drop the last reference, so the caller must not use the pointer afterwards
// unless it holds one.
void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->m_registered) return;
    unregister(listener);
    purge();
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    auto matches = [&](EventListener* l) {
        return l->m_node && (l->m_node == node || (recursive && isAncestorOrSelf(node, l->m_node)));
    };
    // unregister only marks entries, so neither list changes size during the loop. Entries in
    // m_toAdd are marked too, or purge would promote them after the dispatch.
    for (auto* list : {&m_listeners, &m_toAdd})
        for (auto& l : *list)
            if (l->m_registered && matches(l.get())) unregister(l.get());
    purge();
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    for (auto& l : m_listeners)
        if (l->m_type == EventListener::Type::CUSTOM && static_cast<EventListenerCustom*>(l.get())->getEventName() == name)
            unregister(l.get());
    purge();
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    for (auto* list : {&m_listeners, &m_toAdd})
        for (auto& l : *list)
            if (l->m_type == type && l->m_registered) unregister(l.get());
    purge();
}

// Called from a handler, this silences the rest of the running snapshot at once, although the
// lists themselves are emptied only by the last purge.
void EventDispatcher::removeAllEventListeners() {
    for (auto* list : {&m_listeners, &m_toAdd})
        for (auto& l : *list)
            if (l->m_registered) unregister(l.get());
    purge();
}

// Takes effect within a running dispatch, since the flag is tested before each call. It is a flag
// and not a count: one resume undoes several pauses. A claim survives the pause, so a listener
// resumed before the finger lifts gets the rest of that touch.
void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    for (auto* list : {&m_listeners, &m_toAdd})
        for (auto& l : *list)
            if (l->m_node && (l->m_node == node || (recursive && isAncestorOrSelf(node, l->m_node)))) l->m_paused = true;
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    for (auto* list : {&m_listeners, &m_toAdd})
        for (auto& l : *list)
            if (l->m_node && (l->m_node == node || (recursive && isAncestorOrSelf(node, l->m_node)))) l->m_paused = false;
}

// Dispatches call this after lowering the counter, so with nested dispatches only the outermost
// one gets past the first test.
void EventDispatcher::purge() {
    if (m_dispatching) return;
    m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(), [](auto& l) { return !l->m_registered; }),
                      m_listeners.end());
    // A listener both added and removed during the dispatch has lost its flag and is dropped here
    // without ever going live.
    for (auto& l : m_toAdd)
        if (l->m_registered) m_listeners.push_back(l);
    m_toAdd.clear();
}

// handleTouches takes a lifted finger off m_activeTouches before it dispatches, so this is already
// false inside the ended and cancelled handlers.
bool EventDispatcher::isTouchActive(const Touch* touch) const {
    for (auto& [id, t] : m_activeTouches)
        if (t.get() == touch) return true;
    return false;
}

// Counts flags rather than list sizes: removed listeners may linger until purge, while those
// waiting in m_toAdd already count.
size_t EventDispatcher::listenerCount() const {
    size_t n = 0;
    for (auto& l : m_listeners) n += l->m_registered ? 1 : 0;
    for (auto& l : m_toAdd) n += l->m_registered ? 1 : 0;
    return n;
}

// Paused and disabled listeners count as well; only registration matters.
bool EventDispatcher::hasListenersForTarget(const Node* node) const {
    for (auto* list : {&m_listeners, &m_toAdd})
        for (auto& l : *list)
            if (l->m_registered && l->m_node == node) return true;
    return false;
}

// Applies the same flag tests as dispatchTouchEvent but does not consult the dispatcher's own
// m_enabled. The returned pointers hold no reference, so use them before any listener can be
// removed.
std::vector<EventListenerTouchOneByOne*> EventDispatcher::touchListenersInOrder() {
    std::vector<EventListenerTouchOneByOne*> out;
    for (EventListener* l : sortedListeners(EventListener::Type::TOUCH_ONE_BY_ONE))
        if (!l->m_paused && l->m_enabled) out.push_back(static_cast<EventListenerTouchOneByOne*>(l));
    return out;
}

// Sorts three groups separately and joins them. Fixed priorities 5, -1, 2 and -3 plus one
// scene-graph listener come out as -3, -1, scene-graph, 2, 5. Paused and disabled listeners are
// included, because their state can change before their turn; callers test it then.
std::vector<EventListener*> EventDispatcher::sortedListeners(EventListener::Type type) {
    std::vector<EventListener*> fixedNeg, graph, fixedPos;
    for (auto& l : m_listeners) {
        if (l->m_type != type || !l->m_registered) continue;
        // Having a node, not having priority 0, is what marks a scene-graph listener.
        if (l->m_node) graph.push_back(l.get());
        else if (l->m_fixedPriority < 0) fixedNeg.push_back(l.get());
        else fixedPos.push_back(l.get());
    }
    auto byPriority = [](EventListener* a, EventListener* b) {
        if (a->m_fixedPriority != b->m_fixedPriority) return a->m_fixedPriority < b->m_fixedPriority;
        return a->m_order < b->m_order;
    };
    std::stable_sort(fixedNeg.begin(), fixedNeg.end(), byPriority);
    std::stable_sort(fixedPos.begin(), fixedPos.end(), byPriority);
    if (!graph.empty()) {
        // (global z, position in drawing order) of every node of the running scene: the
        // higher, the further in front.
        std::vector<Node*> drawn;
        // With no running scene `drawn` stays empty, all scene-graph listeners share one key, and
        // the newest comes first.
        if (Scene* scene = Director::getInstance()->getRunningScene()) Node::collectInDrawingOrder(scene, drawn);
        std::unordered_map<const Node*, std::pair<float, unsigned>> order;
        for (unsigned i = 0; i < drawn.size(); ++i) order[drawn[i]] = {drawn[i]->getGlobalZOrder(), i};
        // Nodes outside the running scene cannot be hit; they go last (their listeners
        // are normally paused anyway).
        auto key = [&](EventListener* l) {
            auto it = order.find(l->m_node);
            return it == order.end() ? std::make_pair(-1e30f, 0u) : it->second;
        };
        std::stable_sort(graph.begin(), graph.end(), [&](EventListener* a, EventListener* b) {
            auto ka = key(a), kb = key(b);
            // Pairs compare global z first and drawing position second: (0, 7), (1, 2) and (0, 3)
            // sort as (1, 2), (0, 7), (0, 3).
            if (ka != kb) return ka > kb;  // front-most first
            return a->m_order > b->m_order;  // on the same node, the newest first
        });
    }
    std::vector<EventListener*> out;
    out.reserve(fixedNeg.size() + graph.size() + fixedPos.size());
    out.insert(out.end(), fixedNeg.begin(), fixedNeg.end());
    out.insert(out.end(), graph.begin(), graph.end());
    out.insert(out.end(), fixedPos.begin(), fixedPos.end());
    return out;
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!m_enabled || !event) return;
    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        return;
    }
    EventListener::Type type =
        event->getType() == Event::Type::KEYBOARD ? EventListener::Type::KEYBOARD : EventListener::Type::CUSTOM;
    // A counter and not a flag, because a handler may dispatch another event before this one
    // finishes.
    ++m_dispatching;
    // The references keep a listener, and the std::function being run inside it, alive when a
    // handler removes that very listener.
    std::vector<RefPtr<EventListener>> listeners;
    for (EventListener* l : sortedListeners(type)) listeners.emplace_back(l);
    for (auto& l : listeners) {
        // Tested here and not while sorting, so that an earlier handler's removal, pause or
        // disable counts for this same event.
        if (!l->m_registered || l->m_paused || !l->m_enabled) continue;
        event->setCurrentTarget(l->m_node);
        if (type == EventListener::Type::KEYBOARD) {
            auto* k = static_cast<EventListenerKeyboard*>(l.get());
            auto* e = static_cast<EventKeyboard*>(event);
            if (e->isPressed() && k->onKeyPressed) k->onKeyPressed(e->getKeyCode(), event);
            if (!e->isPressed() && k->onKeyReleased) k->onKeyReleased(e->getKeyCode(), event);
        } else {
            auto* c = static_cast<EventListenerCustom*>(l.get());
            auto* e = static_cast<EventCustom*>(event);
            if (c->getEventName() == e->getEventName() && c->onEvent) c->onEvent(e);
        }
        if (event->isStopped()) break;
    }
    --m_dispatching;
    purge();
}

// The event lives on the stack and is delivered before this returns, so handlers must not keep the
// pointer to it.
void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    EventCustom e(name);
    e.setUserData(userData);
    dispatchEvent(&e);
}

// Offers each touch to the single-touch listeners in turn, then sends the touches nobody swallowed
// to the multi-touch listeners in one call each. If touches A and B begin and a swallowing
// listener claims A, the multi-touch listeners get only B.
void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    ++m_dispatching;
    std::vector<RefPtr<EventListener>> oneByOne, allAtOnce;
    for (EventListener* l : sortedListeners(EventListener::Type::TOUCH_ONE_BY_ONE)) oneByOne.emplace_back(l);
    for (EventListener* l : sortedListeners(EventListener::Type::TOUCH_ALL_AT_ONCE)) allAtOnce.emplace_back(l);

    const auto code = event->getEventCode();
    std::vector<Touch*> remaining;
    for (Touch* touch : event->getTouches()) {
        bool swallowed = false;
        for (auto& ref : oneByOne) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(ref.get());
            if (!l->m_registered || l->m_paused || !l->m_enabled) continue;
            event->setCurrentTarget(l->m_node);
            bool claimed = false;
            if (code == EventTouch::EventCode::BEGAN) {
                if (l->onTouchBegan && l->onTouchBegan(touch, event)) {
                    claimed = true;
                    // onTouchBegan may have removed its own listener, and unregister has then
                    // already cleared its claims; adding one now would leave it stale. The touch
                    // still counts as claimed for swallowing.
                    if (l->m_registered) l->m_claimed.emplace_back(touch);
                }
            } else {
                if (l->hasClaimed(touch)) {
                    claimed = true;
                    if (code == EventTouch::EventCode::MOVED) {
                        if (l->onTouchMoved) l->onTouchMoved(touch, event);
                    } else {
                        // Forget the claim first: the handler may remove the listener.
                        auto& c = l->m_claimed;
                        c.erase(std::remove_if(c.begin(), c.end(), [&](auto& t) { return t.get() == touch; }), c.end());
                        if (code == EventTouch::EventCode::ENDED && l->onTouchEnded) l->onTouchEnded(touch, event);
                        if (code == EventTouch::EventCode::CANCELLED && l->onTouchCancelled)
                            l->onTouchCancelled(touch, event);
                    }
                }
            }
            // Reached in every phase, so a swallowing claimer hides the moved and ended of its
            // touch as well as the began.
            if (claimed && l->m_swallow) {
                swallowed = true;
                break;
            }
            if (event->isStopped()) break;
        }
        if (!swallowed) remaining.push_back(touch);
        // The touch is over: no listener keeps a claim of it, whether it was paused,
        // disabled, behind a swallowing one or removed meanwhile.
        if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED) endClaims(touch);
    }

    if (!remaining.empty() && !event->isStopped()) {
        for (auto& ref : allAtOnce) {
            auto* l = static_cast<EventListenerTouchAllAtOnce*>(ref.get());
            if (!l->m_registered || l->m_paused || !l->m_enabled) continue;
            event->setCurrentTarget(l->m_node);
            switch (code) {
                case EventTouch::EventCode::BEGAN: if (l->onTouchesBegan) l->onTouchesBegan(remaining, event); break;
                case EventTouch::EventCode::MOVED: if (l->onTouchesMoved) l->onTouchesMoved(remaining, event); break;
                case EventTouch::EventCode::ENDED: if (l->onTouchesEnded) l->onTouchesEnded(remaining, event); break;
                case EventTouch::EventCode::CANCELLED:
                    if (l->onTouchesCancelled) l->onTouchesCancelled(remaining, event);
                    break;
            }
            if (event->isStopped()) break;
        }
    }
    --m_dispatching;
    purge();
}

void EventDispatcher::handleTouches(EventTouch::EventCode code, const std::vector<int>& ids,
                                    const std::vector<Vec2>& points) {
    // Ended and cancelled touches leave m_activeTouches below, so this may be the last reference
    // keeping them alive while handlers use the raw pointers.
    std::vector<RefPtr<Touch>> hold;
    std::vector<Touch*> touches;
    // Ids and points pair up by index; extras in the longer list are ignored.
    for (size_t i = 0; i < ids.size() && i < points.size(); ++i) {
        auto it = std::find_if(m_activeTouches.begin(), m_activeTouches.end(),
                               [&](auto& p) { return p.first == ids[i]; });
        RefPtr<Touch> t;
        if (code == EventTouch::EventCode::BEGAN) {
            if (it != m_activeTouches.end()) continue;  // this finger is already down
            t = Touch::create(ids[i], points[i]);
            m_activeTouches.emplace_back(ids[i], t);
        } else {
            if (it == m_activeTouches.end()) continue;  // never began: ignore
            t = it->second;
            t->setTouchInfo(points[i]);
            // Removed before the dispatch, so a handler sees the finger as up and the same id can
            // begin a new touch.
            if (code != EventTouch::EventCode::MOVED) m_activeTouches.erase(it);
        }
        hold.push_back(t);
        touches.push_back(t.get());
    }
    // When every id was skipped, no empty event reaches the listeners.
    if (touches.empty()) return;
    EventTouch event;
    event.setEventCode(code);
    event.setTouches(touches);
    dispatchEvent(&event);
}

void EventDispatcher::handleTouchesBegin(const std::vector<int>& ids, const std::vector<Vec2>& pts) {
    handleTouches(EventTouch::EventCode::BEGAN, ids, pts);
}
void EventDispatcher::handleTouchesMove(const std::vector<int>& ids, const std::vector<Vec2>& pts) {
    handleTouches(EventTouch::EventCode::MOVED, ids, pts);
}
void EventDispatcher::handleTouchesEnd(const std::vector<int>& ids, const std::vector<Vec2>& pts) {
    handleTouches(EventTouch::EventCode::ENDED, ids, pts);
}
// Drops the fingers just as an end does; only the handlers called differ.
void EventDispatcher::handleTouchesCancel(const std::vector<int>& ids, const std::vector<Vec2>& pts) {
    handleTouches(EventTouch::EventCode::CANCELLED, ids, pts);
}

}  // namespace engine
