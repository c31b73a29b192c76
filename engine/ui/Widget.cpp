/*
 * Turns the dispatcher's touch callbacks into press state, reports to the touch callback and
 * notices to the enclosing widgets. Two flags carry a touch: m_claimed lasts from onTouchBegan to
 * its end or cancel, while m_reporting can be dropped earlier by cancelTouch. On move, end and
 * cancel the enclosing widgets hear first, so one of them can cancel the touch before this widget
 * acts on it; on began the widget's own callback goes first. The handlers hold a reference to the
 * widget across these calls.
 */
#include "engine/ui/Widget.h"

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"

namespace engine::ui {

Widget* Widget::create() { return createAutoreleased<Widget>(); }

bool Widget::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

void Widget::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    onPressStateChanged();
}

void Widget::setBright(bool bright) {
    if (m_bright == bright) return;
    m_bright = bright;
    onPressStateChanged();
}

void Widget::setTouchEnabled(bool enabled) {
    if (m_touchEnabled == enabled) return;
    m_touchEnabled = enabled;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (enabled) {
        registerListener();
    } else if (m_listener) {
        dispatcher->removeEventListener(m_listener.get());
        // No CANCELED goes out from here: a press in progress ends with the highlight change
        // alone.
        m_listener = nullptr;
        m_claimed = m_reporting = false;
        if (m_highlighted) {
            m_highlighted = false;
            onPressStateChanged();
        }
    }
}

void Widget::registerListener() {
    m_listener = EventListenerTouchOneByOne::create();
    // A new listener is given the stored setting, since setSwallowTouches may have run while there
    // was no listener to receive it.
    m_listener->setSwallowTouches(m_swallow);
    m_listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    m_listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    m_listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    m_listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_listener.get(), this);
    m_claimed = m_reporting = false;
}

void Widget::onEnter() {
    Node::onEnter();
    // Removal with clean-up drops the node's listeners; a widget put back takes touches again.
    if (m_touchEnabled && m_listener && !m_listener->isRegistered()) registerListener();
}

void Widget::setSwallowTouches(bool swallow) {
    m_swallow = swallow;
    if (m_listener) m_listener->setSwallowTouches(swallow);
}

bool Widget::containsInRect(const Vec2& worldPoint) const {
    Vec2 p = convertToNodeSpace(worldPoint);
    // The test is made in the node's own space, where the rectangle starts at 0,0 whatever the
    // widget's position or anchor.
    return Rect(0, 0, m_contentSize.width, m_contentSize.height).containsPoint(p);
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    for (Node* n = getParent(); n; n = n->getParent()) {
        auto* w = dynamic_cast<Widget*>(n);
        if (w && w->isClippingChildren() && !w->containsInRect(worldPoint)) return false;
    }
    return true;
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    return containsInRect(worldPoint) && isClippingParentContainsPoint(worldPoint);
}

void Widget::report(TouchEventType type) {
    if (!m_touchCallback) return;
    RefPtr<Widget> keep(this);  // the callback may remove this widget
    // Calling a copy lets the callback replace m_touchCallback while it runs without destroying
    // the function being executed.
    TouchCallback callback = m_touchCallback;
    callback(this, type);
}

void Widget::propagate(TouchEventType type, Touch* touch) {
    for (Node* n = getParent(); n; n = n->getParent())
        if (auto* w = dynamic_cast<Widget*>(n)) {
            w->interceptTouchEvent(type, this, touch);
            return;  // each container passes it on to the next one out
        }
}

// An override that does not call propagate stops the notice here; this one forwards it with the
// container, not the touched widget, as the sender.
void Widget::interceptTouchEvent(TouchEventType type, Widget*, Touch* touch) { propagate(type, touch); }

bool Widget::onTouchBegan(Touch* touch, Event*) {
    // A touch that ended while our listener was paused (the widget off the stage) never
    // reached us: forget it rather than wait for it.
    if (m_claimed && m_listener && m_listener->getClaimedTouchCount() == 0) {
        m_claimed = m_reporting = false;
        if (m_highlighted) {
            m_highlighted = false;
            onPressStateChanged();
        }
    }
    // A claimed widget refuses a second finger, so the flags describe one touch at a time.
    if (!m_enabled || !m_touchEnabled || m_claimed) return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    if (!hitTest(touch->getLocation())) return false;
    RefPtr<Widget> keep(this);
    // Set before the callbacks, so that cancelTouch called from one of them finds a touch to end.
    m_claimed = m_reporting = true;
    m_highlighted = true;
    onPressStateChanged();
    report(TouchEventType::BEGAN);
    propagate(TouchEventType::BEGAN, touch);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    if (!m_claimed) return;
    RefPtr<Widget> keep(this);
    propagate(TouchEventType::MOVED, touch);  // a container may take the touch over here
    if (!m_reporting) return;
    bool over = hitTest(touch->getLocation());
    // The highlight follows the finger off the widget and back on; the look changes only on a
    // crossing, though MOVED is reported each time.
    if (over != m_highlighted) {
        m_highlighted = over;
        onPressStateChanged();
    }
    report(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    if (!m_claimed) return;
    RefPtr<Widget> keep(this);
    m_claimed = false;
    // m_reporting is still set here, so a container can call cancelTouch even at the release; that
    // reports CANCELED, and the check below prevents a second report.
    propagate(TouchEventType::ENDED, touch);
    if (!m_reporting) return;
    m_reporting = false;
    // Decided before onPressStateChanged, whose override may alter the widget. Disabling the
    // widget during the touch also makes it end CANCELED.
    const bool inside = m_enabled && hitTest(touch->getLocation());
    if (m_highlighted) {
        m_highlighted = false;
        onPressStateChanged();
    }
    report(inside ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    if (!m_claimed) return;
    RefPtr<Widget> keep(this);
    m_claimed = false;
    propagate(TouchEventType::CANCELED, touch);
    if (!m_reporting) return;
    m_reporting = false;
    if (m_highlighted) {
        m_highlighted = false;
        onPressStateChanged();
    }
    report(TouchEventType::CANCELED);
}

void Widget::cancelTouch() {
    if (!m_reporting) return;
    // Cleared before the callback, so a nested cancelTouch returns at once. m_claimed stays set:
    // the enclosing widgets go on hearing the touch's later phases.
    m_reporting = false;
    if (m_highlighted) {
        m_highlighted = false;
        onPressStateChanged();
    }
    report(TouchEventType::CANCELED);
}

}  // namespace engine::ui
