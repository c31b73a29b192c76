#include "gui/wexUISpriteEx.h"

#include "gui/wexUIHelpers.h"
#include "engine/core/Director.h"
#include "engine/core/IntervalActions.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/input/EventDispatcher.h"

using namespace engine;

// Shared by all sprites of this class; a sprite's own m_touchSound takes precedence over it.
std::string wexUISpriteEx::m_touchMusic;

namespace {
// Tag of the zoom in / zoom out action, so a new one replaces the running one.
constexpr int kZoomActionTag = 0x5e1f;

// A failed init releases the only reference and gives null; a successful one returns an
// autoreleased sprite, which the caller must add to a parent or retain.
template <typename Init>
wexUISpriteEx* make(Init&& init) {
    auto* sprite = new wexUISpriteEx();
    if (!init(sprite)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}
}  // namespace

wexUISpriteEx* wexUISpriteEx::create(const std::string& normal, const std::string& pressed) {
    return make([&](wexUISpriteEx* s) {
        if (!s->initWithSpriteFrame(wex_GetSpriteFrame(normal))) return false;
        // Both names are kept because onTouchBegan and onTouchEnded fetch the frames by name; an
        // empty pressed name means no picture change.
        s->m_normalFrameName = normal;
        s->m_downFrameName = pressed;
        return true;
    });
}

wexUISpriteEx* wexUISpriteEx::create(const std::string& frameName) {
    return make([&](wexUISpriteEx* s) {
        if (!s->initWithSpriteFrame(wex_GetSpriteFrame(frameName))) return false;
        s->m_normalFrameName = frameName;
        s->m_zoomOnTouch = true;
        return true;
    });
}

wexUISpriteEx* wexUISpriteEx::create(const std::string& frameName, Node* node) {
    wexUISpriteEx* s = create(frameName);
    if (s) s->adoptCentered(node);
    return s;
}

wexUISpriteEx* wexUISpriteEx::create() {
    return make([](wexUISpriteEx* s) { return s->Sprite::init(); });
}

wexUISpriteEx* wexUISpriteEx::createWithString(const std::string& text) {
    return make([&](wexUISpriteEx* s) {
        if (!s->Sprite::init()) return false;
        s->m_zoomOnTouch = true;
        if (Label* label = wex_CreateLabel(text)) {
            s->m_label = label;
            // The size must be set before centring, which works from this sprite's content size: a
            // 120x30 label ends up at (60, 15).
            s->setContentSize(label->getContentSize());
            s->adoptCentered(label);
        }
        return true;
    });
}

wexUISpriteEx* wexUISpriteEx::createWitNode(Node* node) {
    return make([&](wexUISpriteEx* s) {
        if (!s->Sprite::init()) return false;
        s->m_zoomOnTouch = true;
        if (node) {
            // Taking over the node's size gives the otherwise empty sprite a hit area, and it has
            // to come before the centring.
            s->setContentSize(node->getContentSize());
            s->adoptCentered(node);
        }
        return true;
    });
}

wexUISpriteEx* wexUISpriteEx::createWithSpriteFrameName(const std::string& name) {
    // The name is not stored here. A sprite that is also given a down frame needs
    // setNormalSpriteFrame, as the release restores only a named normal picture.
    return make([&](wexUISpriteEx* s) { return s->initWithSpriteFrameName(name); });
}

wexUISpriteEx* wexUISpriteEx::createWithSpriteFrame(SpriteFrame* frame) {
    return make([&](wexUISpriteEx* s) { return frame ? s->initWithSpriteFrame(frame) : s->Sprite::init(); });
}

wexUISpriteEx::~wexUISpriteEx() = default;

void wexUISpriteEx::adoptCentered(Node* node) {
    if (!node) return;
    wex_ToNodeCenter(node, this);
    addChild(node);
}

void wexUISpriteEx::setNormalSpriteFrame(const std::string& name) {
    m_normalFrameName = name;
    setSpriteFrame(wex_GetSpriteFrame(name));
}

void wexUISpriteEx::setDownSpriteFrame(const std::string& name) { m_downFrameName = name; }

void wexUISpriteEx::setTouchEnable(bool on) {
    if (on == m_touchEnabled) return;
    m_touchEnabled = on;
    // Stopping first leaves no older registration behind when the listener is registered again.
    unregisterListener();
    if (on) registerListener();
}

void wexUISpriteEx::setSwallowTouches(bool on) {
    // The stored value serves later registrations, since each entry to the stage makes one; the
    // next line changes the current listener.
    m_swallow = on;
    m_touch.setSwallowTouches(on);
}

void wexUISpriteEx::setEnableGray(bool on, bool) {
    if (!on) return;
    m_gray = true;
    setGreyscale(true);
}

void wexUISpriteEx::setScale(float scale) {
    m_normalScale = scale;
    Sprite::setScale(scale);
}

void wexUISpriteEx::setString(const std::string& text) {
    if (Label* label = m_label.get()) label->setString(text);
}

Label* wexUISpriteEx::getStringLabel() const { return m_label.get(); }

// The listener is registered even while touches are disabled; onTouchBegan then refuses them by
// checking m_touchEnabled.
void wexUISpriteEx::onEnter() {
    Sprite::onEnter();
    // A clean-up while off the stage may have dropped the listener behind our back.
    if (!m_touch.isListening()) registerListener();
}

void wexUISpriteEx::onExit() {
    unregisterListener();
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    Sprite::onExit();
}

void wexUISpriteEx::registerListener() {
    m_touch.listen(
        this, m_swallow, [this](Touch* t, Event* e) { return onTouchBegan(t, e); },
        [this](Touch* t, Event* e) { onTouchMoved(t, e); }, [this](Touch* t, Event* e) { onTouchEnded(t, e); });
}

void wexUISpriteEx::unregisterListener() { m_touch.stopListening(); }

bool wexUISpriteEx::hitTest(Touch* touch) const {
    // Node space takes the sprite's own scale and rotation into account, so the margins are in
    // unscaled units.
    Vec2 p = convertToNodeSpace(touch->getLocation());
    const Size& s = getContentSize();
    const Rect& m = m_touchMargins;
    // The margins' origin holds left and bottom, their size right and top. A 100x50 sprite with
    // margins (10, 5, 20, 15) gets an area from (-10, -5) that is 130x70. Negative margins shrink
    // it.
    Rect area(-m.origin.x, -m.origin.y, s.width + m.origin.x + m.size.width, s.height + m.origin.y + m.size.height);
    // A zero-sized area (an empty sprite) is never hit.
    if (area.size.width <= 0 || area.size.height <= 0) return false;
    return area.containsPoint(p);
}

void wexUISpriteEx::runCallback(CallFuncN* action) {
    if (!action) return;
    // The callback may replace or clear the stored action, so it is held until the step returns.
    RefPtr<CallFuncN> hold(action);
    // Started and stepped by hand, the action fires before this method returns instead of waiting
    // for the next frame. Its target is m_sender, not necessarily this sprite.
    action->startWithTarget(m_sender);
    action->step(0.f);
}

void wexUISpriteEx::zoomTo(float scale) {
    stopActionByTag(kZoomActionTag);
    Action* zoom = ScaleTo::create(0.1f, scale);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

bool wexUISpriteEx::onTouchBegan(Touch* touch, Event*) {
    if (!m_touchEnabled || !isVisibleInScene(this)) return false;
    m_movedTooFar = false;
    m_showingPressed = false;
    m_touchInside = hitTest(touch);
    if (!m_touchInside) return false;
    RefPtr<wexUISpriteEx> self(this);
    // The target is worked out from the resting scale, not the current one, so quick presses do
    // not add up: 0.8 with a step of 0.1 aims at 0.9.
    if (m_zoomOnTouch) zoomTo(m_normalScale + m_zoomStep);
    if (!m_downFrameName.empty()) {
        setSpriteFrame(wex_GetSpriteFrame(m_downFrameName));
        m_showingPressed = true;
    }
    runCallback(m_beginTouchCallback.get());
    return true;
}

void wexUISpriteEx::onTouchMoved(Touch* touch, Event*) {
    if (!isVisible() || !m_touchEnabled) return;
    // The distance is measured between two successive move events, not from the start. With a
    // limit of 10, five moves of 4 pass, but a single jump of 12 rules out the click for the rest
    // of the touch.
    if (touch->getLocation().distance(touch->getPreviousLocation()) > static_cast<float>(m_allowTouchMoveDis))
        m_movedTooFar = true;
    // Once the finger has left the area it is not tested again, so sliding out and back in gives
    // no click.
    if (m_touchInside) m_touchInside = hitTest(touch);
}

void wexUISpriteEx::onTouchEnded(Touch* touch, Event*) {
    if (!isVisible() || !m_touchEnabled) return;
    // The callback may remove the sprite, and m_touchInside is still written after it, so the
    // sprite must outlive the call.
    RefPtr<wexUISpriteEx> self(this);
    if (m_zoomOnTouch) zoomTo(m_normalScale);
    if (!m_normalFrameName.empty() && m_showingPressed) setSpriteFrame(wex_GetSpriteFrame(m_normalFrameName));
    m_showingPressed = false;
    // The final test catches a release outside the area that no move event reported.
    if (m_touchInside && !m_movedTooFar && hitTest(touch)) {
        m_touchInside = false;
        const std::string& sound = !m_touchSound.empty() ? m_touchSound : m_touchMusic;
        if (m_playSound && !sound.empty()) wex_PlayEffect(sound, false, false);
        runCallback(m_endTouchCallback.get());
    }
    m_touchInside = false;
}

std::string wexUISpriteEx::describe() const { return engine::Sprite::describe() + m_touch.describe(m_touchEnabled); }
