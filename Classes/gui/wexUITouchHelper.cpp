#include "gui/wexUITouchHelper.h"

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"

using namespace engine;

wexUITouchHelper::~wexUITouchHelper() {
    // The owner's destructor drops its listeners from the dispatcher; nothing to do when
    // the director is already gone.
    if (m_listener && Director::hasInstance()) stopListening();
}

void wexUITouchHelper::listen(Node* owner, bool swallow, BeganHandler began, TouchHandler moved,
                              TouchHandler ended) {
    stopListening();
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(swallow);
    listener->onTouchBegan = std::move(began);
    listener->onTouchMoved = std::move(moved);
    listener->onTouchEnded = std::move(ended);
    m_listener = listener;
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, owner);
}

void wexUITouchHelper::stopListening() {
    if (!m_listener) return;
    Director::getInstance()->getEventDispatcher()->removeEventListener(m_listener.get());
    m_listener = nullptr;
}

void wexUITouchHelper::setSwallowTouches(bool swallow) {
    if (m_listener) m_listener->setSwallowTouches(swallow);
}

void wexUITouchHelper::activate(Ref* sender) const {
    if (!m_enabled || !m_callback) return;
    // A copy: the callback may replace itself (setCallback) while it runs.
    ClickCallback callback = m_callback;
    callback(sender);
}

std::string wexUITouchHelper::describe(bool enabled) const {
    std::string s = enabled ? " enabled=1" : " enabled=0";
    if (!isListening()) s += " listening=0";
    return s;
}
