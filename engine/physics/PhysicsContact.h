// Contacts between shapes and the listener that hears about them.
//
// When two shapes start touching and each one's category meets the other's contact-test
// bitmask, the world asks every enabled, unpaused EventListenerPhysicsContact registered with
// the director's event dispatcher (scene-graph listeners only for their own scene's world).
// If any onContactBegin answers false the pair does not collide until the shapes have come
// apart. Whether a pair collides at all is decided by the groups and collision bitmasks (see
// PhysicsShape.h); a pair that does not collide is still reported when its contact-test
// bitmasks match. Listeners run inside the world's step: bodies and shapes removed or added
// from them take effect right after the step.
#pragma once

#include <functional>
#include <string>

#include "engine/input/EventListener.h"

namespace engine {

class PhysicsShape;
class PhysicsWorld;

class PhysicsContact {
public:
    PhysicsShape* getShapeA() const { return m_a; }
    PhysicsShape* getShapeB() const { return m_b; }
    PhysicsWorld* getWorld() const { return m_world; }

    /// The custom event name the world dispatches contacts under.
    static const std::string EVENT_NAME;

    PhysicsContact(PhysicsShape* a, PhysicsShape* b, PhysicsWorld* world) : m_a(a), m_b(b), m_world(world) {}

private:
    friend class EventListenerPhysicsContact;
    friend class PhysicsWorld;
    PhysicsShape* m_a;
    PhysicsShape* m_b;
    PhysicsWorld* m_world;
    bool m_proceed = true;
};

class EventListenerPhysicsContact : public EventListenerCustom {
public:
    static EventListenerPhysicsContact* create();
    bool init();

    /// Called when a reported pair starts touching; false keeps the pair from colliding.
    std::function<bool(PhysicsContact&)> onContactBegin;
};

}  // namespace engine
