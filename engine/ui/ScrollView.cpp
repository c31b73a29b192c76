/*
 * Scrolls by moving one inner node whose position stays, at rest, between minPosition() and zero
 * on each axis. Touches arrive by two routes, the view's own onTouch methods and
 * interceptTouchEvent() for those on child widgets, and both feed startTracking(), trackMove() and
 * stopTracking(). On release stopTracking() leaves the container where it is, starts a fling or
 * starts a spring back. update() then runs that motion frame by frame and unschedules itself when
 * neither is left. One touch is followed at a time, and a new one stops any motion.
 */
#include "engine/ui/ScrollView.h"

#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/RenderQueue.h"
#include "engine/input/EventDispatcher.h"

namespace engine::ui {

namespace {
constexpr double kVelocityWindow = 0.1;  // seconds of finger movement that set the fling speed
constexpr float kFriction = 4.f;         // per second: a fling at v travels about v / 4 points
constexpr float kEdgeDamping = 25.f;     // per second, while past an end
constexpr float kStopSpeed = 15.f;       // points per second
constexpr float kMaxOvershoot = 0.2f;    // of the window's size along the axis
constexpr float kSpringRate = 12.f;      // per second, back to the end
}  // namespace

ScrollView* ScrollView::create() { return createAutoreleased<ScrollView>(); }

bool ScrollView::init() {
    if (!Widget::init()) return false;
    m_inner = Node::create();
    // With the anchor at the bottom left, the node's position is its lower left corner, which the
    // bounds below rely on.
    m_inner->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    // The base method is named explicitly because this class's addChild() would put the node into
    // m_inner, that is, into itself.
    Node::addChild(m_inner, 0);
    setTouchEnabled(true);
    return true;
}

void ScrollView::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (!m_inner) return;
    // Applies the inner size again so that the container grows to fill a larger window and its
    // position is brought into the new bounds.
    setInnerContainerSize(m_inner->getContentSize());
}

void ScrollView::setInnerContainerSize(const Size& size) {
    if (!m_inner) return;
    // Keep the top edge where it was (lists grow downwards).
    const float oldTop = m_inner->getPositionY() + m_inner->getContentSize().height;
    const bool first = m_inner->getContentSize() == Size::ZERO;
    // The container is at least as large as the window, so a short list fills it and can't be
    // scrolled.
    Size s(std::max(size.width, m_contentSize.width), std::max(size.height, m_contentSize.height));
    m_inner->setContentSize(s);
    if (first) {
        // The first real size has no old top to keep, so the list starts with its top at the
        // window's top.
        m_inner->setPosition(clamped(Vec2(0.f, m_contentSize.height - s.height)));
    } else {
        // With a window 300 high, a container of 500 at y -200 has its top at 300. Growing to 800
        // moves it to 300 - 800 = -500, and the top stays put.
        m_inner->setPosition(clamped(Vec2(m_inner->getPositionX(), oldTop - s.height)));
    }
}

const Size& ScrollView::getInnerContainerSize() const { return m_inner->getContentSize(); }

// The position is taken as given, without clamping. Any fling or spring is stopped first, or the
// next update would move the container away again.
void ScrollView::setInnerContainerPosition(const Vec2& position) {
    stopAutoScroll();
    m_inner->setPosition(position);
}

const Vec2& ScrollView::getInnerContainerPosition() const { return m_inner->getPosition(); }

Vec2 ScrollView::minPosition() const {
    const Size& s = m_inner->getContentSize();
    // A window of 300 on a container of 800 gives -500, the position where the tops meet. The
    // upper limit is 0, where the bottoms meet.
    return Vec2(std::min(0.f, m_contentSize.width - s.width), std::min(0.f, m_contentSize.height - s.height));
}

Vec2 ScrollView::clamped(const Vec2& p) const {
    Vec2 lo = minPosition();
    return Vec2(clampValue(p.x, lo.x, 0.f), clampValue(p.y, lo.y, 0.f));
}

// y grows upwards, so the top of the list shows at the lowest y and the bottom at 0.
void ScrollView::jumpToTop() { setInnerContainerPosition(Vec2(m_inner->getPositionX(), minPosition().y)); }
void ScrollView::jumpToBottom() { setInnerContainerPosition(Vec2(m_inner->getPositionX(), 0.f)); }
void ScrollView::jumpToLeft() { setInnerContainerPosition(Vec2(0.f, m_inner->getPositionY())); }
void ScrollView::jumpToRight() { setInnerContainerPosition(Vec2(minPosition().x, m_inner->getPositionY())); }

void ScrollView::jumpToPercentVertical(float percent) {
    const float p = clampValue(percent, 0.f, 100.f) / 100.f;
    const float lo = minPosition().y;
    // Runs from lo at 0 percent to 0 at 100 percent: with lo -500, 25 percent gives -375.
    setInnerContainerPosition(Vec2(m_inner->getPositionX(), lo - lo * p));
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    const float p = clampValue(percent, 0.f, 100.f) / 100.f;
    // The opposite sense to the vertical case, since the left end is at 0: with a minimum of -400,
    // 25 percent gives -100.
    setInnerContainerPosition(Vec2(minPosition().x * p, m_inner->getPositionY()));
}

// --- children

void ScrollView::addChild(Node* child) { m_inner->addChild(child); }
void ScrollView::addChild(Node* child, int z) { m_inner->addChild(child, z); }
void ScrollView::addChild(Node* child, int z, int tag) { m_inner->addChild(child, z, tag); }
void ScrollView::addChild(Node* child, int z, const std::string& name) { m_inner->addChild(child, z, name); }

void ScrollView::removeChild(Node* child, bool cleanup) {
    // Children of the container are removed there and others from the view itself. The container
    // is refused, because m_inner is a plain pointer that would be left dangling.
    if (child && child->getParent() == m_inner) m_inner->removeChild(child, cleanup);
    else if (child != m_inner) Node::removeChild(child, cleanup);
}

// Empties the container but keeps the container node, which the other methods use without a check.
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) { m_inner->removeAllChildrenWithCleanup(cleanup); }

Node* ScrollView::getChildByName(const std::string& name) const {
    if (Node* own = Node::getChildByName(name)) return own;
    return m_inner ? m_inner->getChildByName(name) : nullptr;
}

Node* ScrollView::getChildByTag(int tag) const {
    if (Node* own = Node::getChildByTag(tag)) return own;
    return m_inner ? m_inner->getChildByTag(tag) : nullptr;
}

// --- dragging

void ScrollView::startTracking(Touch* touch) {
    // A finger on a moving list stops it; it may drag it on from where it is.
    m_caughtFling = m_flinging;
    // Cleared only after m_caughtFling has copied it; the other way round, a caught fling would go
    // unnoticed.
    m_flinging = false;
    m_velocity = Vec2::ZERO;
    m_tracking = true;
    m_dragging = false;
    // A spring is halted while the finger is down; stopTracking() starts it again if the container
    // is still past an end.
    m_springing = false;
    m_touchId = touch->getID();
    // The reference keeps the touch object alive, so that forgetEndedTouch() can still ask the
    // dispatcher about it.
    m_trackedTouch = touch;
    m_touchStart = m_touchLast = touch->getLocation();
    m_samples.clear();
    addSample(m_touchStart);
}

void ScrollView::addSample(const Vec2& location) {
    const double now = Director::getInstance()->getTotalTime();
    m_samples.push_back({now, location});
    // Keep what the velocity needs: the samples of the window and one before it.
    size_t drop = 0;
    while (drop + 1 < m_samples.size() && m_samples[drop + 1].time <= now - kVelocityWindow) ++drop;
    // At time 1.00 with samples at 0.85, 0.88 and 0.95, only the first is dropped: 0.88 is the one
    // kept from before the window.
    m_samples.erase(m_samples.begin(), m_samples.begin() + long(drop));
}

// Average speed from the oldest sample inside the window to the last one: 30 points in 0.1 seconds
// give 300 points per second. If the finger rested longer than the window before lifting, only the
// release sample is inside, the span is zero and there is no fling.
Vec2 ScrollView::releaseVelocity() const {
    if (m_samples.size() < 2) return Vec2::ZERO;
    const Sample& last = m_samples.back();
    const Sample* first = &m_samples.front();
    for (const Sample& s : m_samples)
        if (s.time >= last.time - kVelocityWindow) {
            first = &s;
            break;
        }
    const double span = last.time - first->time;
    if (span <= 0.0) return Vec2::ZERO;
    Vec2 v = (last.location - first->location) * float(1.0 / span);
    if (m_direction == Direction::VERTICAL) v.x = 0.f;
    if (m_direction == Direction::HORIZONTAL) v.y = 0.f;
    return v;
}

void ScrollView::trackMove(Touch* touch, Widget* sender) {
    if (!m_tracking || touch->getID() != m_touchId || m_direction == Direction::NONE) return;
    const Vec2 loc = touch->getLocation();
    addSample(loc);
    Vec2 delta = loc - m_touchLast;
    m_touchLast = loc;
    if (!m_dragging) {
        Vec2 total = loc - m_touchStart;
        // Only movement along the scroll axis counts, so a sideways slip on a vertical list leaves
        // the tap to the child.
        float along = m_direction == Direction::VERTICAL     ? std::fabs(total.y)
                      : m_direction == Direction::HORIZONTAL ? std::fabs(total.x)
                                                             : total.length();
        if (along <= kDragThreshold) return;
        m_dragging = true;
        delta = total;  // the whole way from where the finger went down
        // The unbounded position starts from where the container is now and from here on gathers
        // the finger's movement.
        m_dragRaw = m_inner->getPosition();
        // The child gives up its touch as the drag takes over. A touch on the view itself passes
        // no sender.
        if (sender) sender->cancelTouch();
    }
    if (m_direction == Direction::VERTICAL) delta.x = 0.f;
    if (m_direction == Direction::HORIZONTAL) delta.y = 0.f;
    // Kept apart from the shown position, so a finger that went past an end must come back the
    // same way before the container leaves it.
    m_dragRaw += delta;
    Vec2 next = clamped(m_dragRaw);
    // With bounce the container follows the finger past its bounds at half the distance.
    if (m_bounce) next = next + (m_dragRaw - next) * 0.5f;
    m_inner->setPosition(next);
}

void ScrollView::stopTracking(Touch* touch, bool released) {
    const bool dragged = m_dragging;
    // The lifting point counts as a sample too, so a pause before it lowers the speed. The touch
    // is null when called from forgetEndedTouch().
    if (released && touch) addSample(touch->getLocation());
    // Must come before the resets below, which clear the samples it reads. A cancelled touch, or
    // one that did not become a drag, gets zero.
    const Vec2 velocity = released && dragged ? releaseVelocity() : Vec2::ZERO;
    m_tracking = false;
    m_dragging = false;
    m_caughtFling = false;
    m_touchId = -1;
    m_trackedTouch = nullptr;
    m_samples.clear();
    if (!isRunning()) {
        // A view that is not running settles within its bounds at once instead of waiting for
        // update().
        m_inner->setPosition(clamped(m_inner->getPosition()));
        return;
    }
    Vec2 rest = clamped(m_inner->getPosition());
    if (rest != m_inner->getPosition()) {
        // Released past an end: back to it, whatever the speed.
        if (m_bounce) {
            m_springing = true;
            scheduleUpdate();
        } else {
            m_inner->setPosition(rest);
        }
        return;
    }
    // A slower release leaves the container where it is.
    if (velocity.length() >= kFlingMinSpeed) {
        m_flinging = true;
        m_velocity = velocity;
        scheduleUpdate();
    }
}

// Leaves update() scheduled; its next call finds nothing to do and unschedules itself.
void ScrollView::stopAutoScroll() {
    m_flinging = false;
    m_springing = false;
    m_velocity = Vec2::ZERO;
}

// One frame of a fling, axis by axis: friction inside the bounds; at an end either a stop
// (no bounce) or a strongly damped overshoot that turns into the spring back.
void ScrollView::stepFling(float dt) {
    Vec2 pos = m_inner->getPosition();
    const Vec2 lo = minPosition();
    // Pointers to the components let one loop handle both axes.
    float* p[2] = {&pos.x, &pos.y};
    float* v[2] = {&m_velocity.x, &m_velocity.y};
    const float low[2] = {lo.x, lo.y};
    const float window[2] = {m_contentSize.width, m_contentSize.height};
    bool moving = false, outside = false;
    for (int axis = 0; axis < 2; ++axis) {
        float& x = *p[axis];
        float& vel = *v[axis];
        if (vel == 0.f) continue;
        x += vel * dt;
        const float bounded = clampValue(x, low[axis], 0.f);
        if (bounded == x) {
            // The exponential makes the slowdown independent of the frame rate. At 1/60 second a
            // speed of 600 falls to about 561.
            vel *= std::exp(-kFriction * dt);
        } else if (!m_bounce) {
            x = bounded;
            vel = 0.f;
        } else {
            outside = true;
            vel *= std::exp(-kEdgeDamping * dt);
            // In a window 300 high the overshoot is cut once it reaches 60 points. The test
            // follows the move, so a fast step can land a little beyond that.
            if (std::fabs(x - bounded) >= kMaxOvershoot * window[axis]) vel = 0.f;
        }
        if (std::fabs(vel) < kStopSpeed) vel = 0.f;
        moving = moving || vel != 0.f;
    }
    m_inner->setPosition(pos);
    if (!moving) {
        m_flinging = false;
        m_velocity = Vec2::ZERO;
        // The second test catches an axis that stopped past its end in an earlier frame while the
        // other was still moving. The spring starts with the next update().
        if (outside || clamped(pos) != pos) m_springing = m_bounce;
        if (!m_bounce) m_inner->setPosition(clamped(pos));
    }
}

void ScrollView::update(float dt) {
    if (m_flinging) {
        stepFling(dt);
        return;
    }
    // Reached when a fling ended inside the bounds or the motion was stopped from outside.
    if (!m_springing) {
        unscheduleUpdate();
        return;
    }
    Vec2 pos = m_inner->getPosition();
    Vec2 rest = clamped(pos);
    // The share of the remaining way covered in this frame: 0.2 at 1/60 second, so 20 points
    // become 16. The cap at 1 makes a long frame land on the end instead of swinging past it.
    float k = clampValue(dt * kSpringRate, 0.f, 1.f);
    Vec2 next = pos + (rest - pos) * k;
    // Each step covers only a part of the way, so the last half point is snapped to finish the
    // motion.
    if ((rest - next).length() < 0.5f) {
        next = rest;
        m_springing = false;
        unscheduleUpdate();
    }
    m_inner->setPosition(next);
}

void ScrollView::forgetEndedTouch() {
    // Ends as a cancelled touch, without a fling, but a container left past an end is still
    // brought back.
    if (m_tracking && !Director::getInstance()->getEventDispatcher()->isTouchActive(m_trackedTouch.get()))
        stopTracking(nullptr, false);
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    // Must run before the test of m_tracking, or a touch whose end was missed would block new
    // ones.
    forgetEndedTouch();
    if (m_tracking) return false;  // already following a touch for a child
    if (!Widget::onTouchBegan(touch, event)) return false;
    startTracking(touch);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    Widget::onTouchMoved(touch, event);
    trackMove(touch, nullptr);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    Widget::onTouchEnded(touch, event);
    // The id is compared so that another finger's end doesn't stop the drag.
    if (m_tracking && touch->getID() == m_touchId) stopTracking(touch, true);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    Widget::onTouchCancelled(touch, event);
    if (m_tracking && touch->getID() == m_touchId) stopTracking(touch, false);
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (m_touchEnabled && m_enabled) {
        switch (type) {
            case TouchEventType::BEGAN:
                forgetEndedTouch();
                // The location is tested against the view, and a second finger is ignored while
                // one is followed.
                if (!m_tracking && hitTest(touch->getLocation())) startTracking(touch);
                break;
            case TouchEventType::MOVED: trackMove(touch, sender); break;
            case TouchEventType::ENDED:
            case TouchEventType::CANCELED:
                if (m_tracking && touch->getID() == m_touchId) {
                    // A touch that stopped a moving list is not a tap on the child.
                    if (m_caughtFling && sender) sender->cancelTouch();
                    // Comes after the test above because it resets m_caughtFling.
                    stopTracking(touch, type == TouchEventType::ENDED);
                }
                break;
        }
    }
    // Passed on to the base class even when this view is disabled or has touch switched off.
    Widget::interceptTouchEvent(type, sender, touch);
}

// --- drawing

void ScrollView::visit(RenderQueue& queue, const AffineTransform& parentTransform, bool parentDirty) {
    // Returns before the first marker, so the stencil markers are added together or not at all.
    if (!m_visible) return;
    if (!m_clipping) {
        Node::visit(queue, parentTransform, parentDirty);
        return;
    }
    // Needed only for the clip shape; Node::visit() is given the parent's transform.
    const AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    const float w = m_contentSize.width, h = m_contentSize.height;
    // The window's corners go through the full transform, so the clip follows a rotated or scaled
    // view.
    const Vec2 pos[4] = {world.apply(Vec2(0, 0)), world.apply(Vec2(w, 0)), world.apply(Vec2(0, h)),
                         world.apply(Vec2(w, h))};
    const Vec2 uv[4] = {Vec2(0, 1), Vec2(1, 1), Vec2(0, 0), Vec2(1, 0)};
    queue.addMarker(DrawCommand::Type::StencilBegin, 1.f, false, m_globalZOrder);
    // This untextured quad lies between the begin and apply markers and gives the stencil its
    // shape; the children follow after apply.
    queue.addQuad(nullptr, ShaderKind::Solid, BlendFunc::normal(), m_globalZOrder, pos, uv, Color4B::WHITE);
    queue.addMarker(DrawCommand::Type::StencilApply, 1.f, false, m_globalZOrder);
    Node::visit(queue, parentTransform, parentDirty);
    queue.addMarker(DrawCommand::Type::StencilEnd, 1.f, false, m_globalZOrder);
}

}  // namespace engine::ui
