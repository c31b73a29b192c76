// ui::Widget: the base of the touchable user-interface nodes (buttons, scroll views). A
// widget with touch enabled claims a touch that begins on its content rectangle (and inside
// every clipping container around it), reports BEGAN, MOVED, ENDED or CANCELED to its
// listener with itself as the sender, and tells the widgets around it, so that a scrolling
// container can take a drag over (the widget then reports CANCELED). Released outside
// the rectangle, a touch ends CANCELED. A disabled widget takes no touches.
#pragma once

#include <functional>

#include "engine/core/Node.h"
#include "engine/input/Event.h"
#include "engine/input/EventListener.h"

namespace engine::ui {

class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    /// LOCAL: picture files; PLIST: sprite-frame names from SpriteFrameCache.
    enum class TextureResType { LOCAL, PLIST };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

    static Widget* create();
    bool init() override;

    void addTouchEventListener(const TouchCallback& callback) { m_touchCallback = callback; }

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    /// A widget that is not bright shows its disabled look (buttons).
    virtual void setBright(bool bright);
    bool isBright() const { return m_bright; }
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    /// Swallowing (the default) hides a claimed touch from the listeners behind this widget.
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return m_swallow; }
    /// True while a touch that began on the widget is over it.
    bool isHighlighted() const { return m_highlighted; }

    /// `worldPoint` is on the content rectangle and inside every clipping container around.
    virtual bool hitTest(const Vec2& worldPoint) const;
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;

    /// Called by a descendant widget at each phase of a touch it claimed.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    /// Ends the current touch as CANCELED; later phases of it are not reported.
    void cancelTouch();

    void onEnter() override;
    const char* getClassName() const override { return "Widget"; }

    Widget() = default;

protected:
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    /// The highlight, enabled or bright state changed.
    virtual void onPressStateChanged() {}
    /// Containers that clip their children answer true.
    virtual bool isClippingChildren() const { return false; }
    bool containsInRect(const Vec2& worldPoint) const;
    void registerListener();
    void report(TouchEventType type);
    void propagate(TouchEventType type, Touch* touch);

    TouchCallback m_touchCallback;
    RefPtr<EventListenerTouchOneByOne> m_listener;
    bool m_enabled = true;
    bool m_bright = true;
    bool m_touchEnabled = false;
    bool m_swallow = true;
    bool m_highlighted = false;
    bool m_claimed = false;    // our listener holds a touch
    bool m_reporting = false;  // that touch is still reported (not taken over)
};

}  // namespace engine::ui
