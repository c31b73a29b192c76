/*
 * Adapts the generic custom-event listener to contacts: the callback that init() registers under
 * EVENT_NAME unpacks the PhysicsContact from the event's user data, filters by scene and calls
 * onContactBegin.
 */
#include "engine/physics/PhysicsContact.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/input/Event.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

const std::string PhysicsContact::EVENT_NAME = "engine.physics.contact";

EventListenerPhysicsContact* EventListenerPhysicsContact::create() {
    return createAutoreleased<EventListenerPhysicsContact>();
}

bool EventListenerPhysicsContact::init() {
    return EventListenerCustom::init(PhysicsContact::EVENT_NAME, [this](EventCustom* event) {
        auto* contact = static_cast<PhysicsContact*>(event->getUserData());
        if (!contact || !onContactBegin) return;
        // A scene-graph listener hears only its own scene's world.
        if (Node* node = getAssociatedNode())
            if (!contact->m_world || node->getScene() != contact->m_world->getScene()) return;
        // The flag is only cleared here, so a later listener answering true cannot undo a refusal.
        if (!onContactBegin(*contact)) contact->m_proceed = false;
    });
}

}  // namespace engine
