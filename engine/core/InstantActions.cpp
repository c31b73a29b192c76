/*
 * These actions put their whole effect into update and ignore the progress value, so the effect
 * happens again each time update is called. The create functions hand their arguments to
 * createAutoreleased, and the clone functions build a fresh action from the stored settings and
 * pass it through tagged. The node actions do nothing while there is no target.
 */
#include "engine/core/InstantActions.h"

#include "engine/core/Node.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> fn) { return createAutoreleased<CallFunc>(std::move(fn)); }
CallFunc* CallFunc::clone() const { return tagged(CallFunc::create(m_fn)); }

bool CallFunc::init(std::function<void()> fn) {
    m_fn = std::move(fn);
    return true;
}

void CallFunc::update(float) {
    // Calling an empty std::function throws, so an action made without a function is simply a
    // no-op.
    if (m_fn) m_fn();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) { return createAutoreleased<CallFuncN>(std::move(fn)); }
CallFuncN* CallFuncN::clone() const { return tagged(CallFuncN::create(m_fn)); }

bool CallFuncN::init(std::function<void(Node*)> fn) {
    m_fn = std::move(fn);
    return true;
}

void CallFuncN::update(float) {
    // The target is passed on as it is, so fn receives null if the action has no target.
    if (m_fn) m_fn(m_target);
}

Show* Show::create() { return createAutoreleased<Show>(); }
Show* Show::clone() const { return tagged(Show::create()); }
void Show::update(float) {
    if (m_target) m_target->setVisible(true);
}

Hide* Hide::create() { return createAutoreleased<Hide>(); }
Hide* Hide::clone() const { return tagged(Hide::create()); }
void Hide::update(float) {
    if (m_target) m_target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return createAutoreleased<ToggleVisibility>(); }
ToggleVisibility* ToggleVisibility::clone() const { return tagged(ToggleVisibility::create()); }
void ToggleVisibility::update(float) {
    // This depends on the current state: a second update undoes the first, whereas repeating Show
    // or Hide changes nothing.
    if (m_target) m_target->setVisible(!m_target->isVisible());
}

Place* Place::create(const Vec2& p) { return createAutoreleased<Place>(p); }
Place* Place::clone() const { return tagged(Place::create(m_position)); }

bool Place::init(const Vec2& p) {
    m_position = p;
    return true;
}

void Place::update(float) {
    if (m_target) m_target->setPosition(m_position);
}

RemoveSelf* RemoveSelf::create(bool cleanup) { return createAutoreleased<RemoveSelf>(cleanup); }
RemoveSelf* RemoveSelf::clone() const { return tagged(RemoveSelf::create(m_cleanup)); }

bool RemoveSelf::init(bool cleanup) {
    m_cleanup = cleanup;
    return true;
}

void RemoveSelf::update(float) {
    if (m_target) m_target->removeFromParentAndCleanup(m_cleanup);
}

}  // namespace engine
