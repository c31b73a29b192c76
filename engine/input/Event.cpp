/*
 * Creates touches and listeners through createAutoreleased and keeps the positions of a touch and
 * the lookup of claimed touches.
 */
#include "engine/input/Event.h"
#include "engine/input/EventListener.h"

namespace engine {

Touch* Touch::create(int id, const Vec2& location) { return createAutoreleased<Touch>(id, location); }

bool Touch::init(int id, const Vec2& location) {
    m_id = id;
    // All three positions start equal, so getDelta() is zero until the first setTouchInfo().
    m_start = m_previous = m_location = location;
    return true;
}

void Touch::setTouchInfo(const Vec2& location) {
    // The old location must be saved before it is overwritten. Moving from (13,10) to (20,10)
    // leaves a delta of (7,0), while the start stays put.
    m_previous = m_location;
    m_location = location;
}

// Compares object addresses, not finger ids, so a later touch that reuses an id does not match.
bool EventListenerTouchOneByOne::hasClaimed(const Touch* touch) const {
    for (const auto& t : m_claimed)
        if (t.get() == touch) return true;
    return false;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createAutoreleased<EventListenerTouchOneByOne>();
}
EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return createAutoreleased<EventListenerTouchAllAtOnce>();
}
EventListenerKeyboard* EventListenerKeyboard::create() { return createAutoreleased<EventListenerKeyboard>(); }

EventListenerCustom* EventListenerCustom::create(const std::string& name, std::function<void(EventCustom*)> fn) {
    return createAutoreleased<EventListenerCustom>(name, std::move(fn));
}

bool EventListenerCustom::init(const std::string& name, std::function<void(EventCustom*)> fn) {
    m_name = name;
    onEvent = std::move(fn);
    return true;
}

}  // namespace engine
