#include "engine/core/InstantActions.h"

#include "engine/core/Node.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> fn) { return createAutoreleased<CallFunc>(std::move(fn)); }

bool CallFunc::init(std::function<void()> fn) {
    m_fn = std::move(fn);
    return true;
}

void CallFunc::update(float) {
    if (m_fn) m_fn();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) { return createAutoreleased<CallFuncN>(std::move(fn)); }

bool CallFuncN::init(std::function<void(Node*)> fn) {
    m_fn = std::move(fn);
    return true;
}

void CallFuncN::update(float) {
    if (m_fn) m_fn(m_target);
}

Show* Show::create() { return createAutoreleased<Show>(); }
void Show::update(float) {
    if (m_target) m_target->setVisible(true);
}

Hide* Hide::create() { return createAutoreleased<Hide>(); }
void Hide::update(float) {
    if (m_target) m_target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return createAutoreleased<ToggleVisibility>(); }
void ToggleVisibility::update(float) {
    if (m_target) m_target->setVisible(!m_target->isVisible());
}

Place* Place::create(const Vec2& p) { return createAutoreleased<Place>(p); }

bool Place::init(const Vec2& p) {
    m_position = p;
    return true;
}

void Place::update(float) {
    if (m_target) m_target->setPosition(m_position);
}

RemoveSelf* RemoveSelf::create(bool cleanup) { return createAutoreleased<RemoveSelf>(cleanup); }

bool RemoveSelf::init(bool cleanup) {
    m_cleanup = cleanup;
    return true;
}

void RemoveSelf::update(float) {
    if (m_target) m_target->removeFromParentAndCleanup(m_cleanup);
}

}  // namespace engine
