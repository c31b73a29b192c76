// ui::ScrollView: a window (its content size) onto a larger inner container that a drag
// moves, vertically, horizontally or both. Children added to the scroll view go into the
// inner container and are clipped to the window. The container rests inside its bounds
// (its edges never inside the window's); with bounce on a drag may pull it past them and it
// springs back when released. A drag that starts on a child widget (a button) is taken
// over once the finger has moved more than a few points, and the child reports CANCELED;
// shorter movements leave the tap to the child.
//
// A fast drag flings the list: released at speed, the container goes on moving and slows
// down (friction), and stops at an end: at once without bounce, with bounce after a short,
// quickly damped overshoot from which it springs back. A touch that catches a moving list
// stops it and is never a tap on a child. Child lookups by name or tag also search the
// inner container.
#pragma once

#include <vector>

#include "engine/ui/Widget.h"

namespace engine::ui {

class ScrollView : public Widget {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
    /// Movement (points) after which a touch on a child becomes a drag of the view.
    static constexpr float kDragThreshold = 8.f;
    /// Release speed (points per second) from which a drag flings the list.
    static constexpr float kFlingMinSpeed = 150.f;

    static ScrollView* create();
    bool init() override;

    void setDirection(Direction d) { m_direction = d; }
    Direction getDirection() const { return m_direction; }
    /// The visible window. The inner container is never smaller than it.
    void setContentSize(const Size& size) override;
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    Node* getInnerContainer() const { return m_inner; }
    /// Bottom-left of the inner container in the view's space (≤ 0 when it is larger).
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;
    void setBounceEnabled(bool on) { m_bounce = on; }
    bool isBounceEnabled() const { return m_bounce; }
    void setClippingEnabled(bool on) { m_clipping = on; }
    bool isClippingEnabled() const { return m_clipping; }
    /// True while a drag is moving the container.
    bool isDragging() const { return m_dragging; }
    /// True while the container moves on after a fling.
    bool isFlinging() const { return m_flinging; }
    /// The fling's speed now, points per second.
    const Vec2& getFlingVelocity() const { return m_velocity; }

    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    /// 0 = top, 100 = bottom.
    void jumpToPercentVertical(float percent);
    /// 0 = left, 100 = right.
    void jumpToPercentHorizontal(float percent);

    // Children go into the inner container.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    /// The view's own children first, then the inner container's.
    Node* getChildByName(const std::string& name) const override;
    Node* getChildByTag(int tag) const override;

    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
    void update(float dt) override;
    void visit(RenderQueue& queue, const AffineTransform& parentTransform, bool parentDirty) override;
    const char* getClassName() const override { return "ScrollView"; }

    ScrollView() = default;

protected:
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    bool isClippingChildren() const override { return m_clipping; }

private:
    struct Sample {
        double time;
        Vec2 location;
    };
    void startTracking(Touch* touch);
    void trackMove(Touch* touch, Widget* sender);
    /// `released`: the finger was lifted (a cancelled touch never flings).
    void stopTracking(Touch* touch, bool released);
    void stopAutoScroll();
    /// Drops a tracked touch that ended without us hearing of it (its child went away).
    void forgetEndedTouch();
    void addSample(const Vec2& location);
    Vec2 releaseVelocity() const;
    void stepFling(float dt);
    Vec2 clamped(const Vec2& p) const;
    Vec2 minPosition() const;

    Node* m_inner = nullptr;  // a child of this view, created in init
    Direction m_direction = Direction::VERTICAL;
    bool m_bounce = false;
    bool m_clipping = true;
    bool m_tracking = false;
    bool m_dragging = false;
    bool m_springing = false;
    bool m_flinging = false;
    bool m_caughtFling = false;  // the tracked touch stopped a fling
    Vec2 m_velocity;
    std::vector<Sample> m_samples;  // recent finger locations of the tracked touch
    int m_touchId = -1;
    RefPtr<Touch> m_trackedTouch;
    Vec2 m_touchStart, m_touchLast;
    Vec2 m_dragRaw;  // where the drag would put the container without bounds
};

}  // namespace engine::ui
