/*
 * Turns a sprite into a button by passing touches through m_touch, which holds the listener, the
 * enabled flag and the click callback. Both factories load the picture, store the callback and
 * then register the listener, whose three lambdas lead to onTouchBegan, onTouchMoved and
 * onTouchEnded. A press is claimed only when the sprite is enabled and hit; the click then fires
 * at the press or at the release, depending on calledBegin. Leaving the stage stops the listening.
 */
#include "gui/MySprite.h"

#include "engine/core/IntervalActions.h"

using namespace engine;

namespace {
constexpr uint8_t kPressedOpacity = 200;
constexpr float kPressedScale = 0.9f;
}  // namespace

MySprite* MySprite::create(const char* file, ClickCallback callback) {
    auto* sprite = new MySprite();
    if (!sprite->init(file ? file : "")) {
        // The object still holds the one reference from `new`, so release() destroys it. It joins
        // the autorelease pool only after success; doing that earlier would drop the same
        // reference twice.
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    sprite->initWithCallback(std::move(callback));
    sprite->initListener();
    return sprite;
}

MySprite* MySprite::createWithSpriteFrameName(const std::string& frameName, ClickCallback callback) {
    auto* sprite = new MySprite();
    if (!sprite->initFrameName(frameName)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    sprite->initWithCallback(std::move(callback));
    sprite->initListener();
    return sprite;
}

// The node's own destructor stops the actions and callbacks and drops the listener.
MySprite::~MySprite() = default;

bool MySprite::init(const char* file) {
    if (!Sprite::init()) return false;
    // A missing picture leaves the sprite empty; the sprite itself is still usable.
    initWithFile(file ? file : "");
    return true;
}

bool MySprite::initFrameName(const std::string& frameName) {
    if (!Sprite::init()) return false;
    initWithSpriteFrameName(frameName);
    return true;
}

bool MySprite::initWithCallback(ClickCallback callback) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_touch.setCallback(std::move(callback));
    m_selected = false;
    m_touch.setEnabled(true);
    return true;
}

void MySprite::initListener() {
    // The lambdas hold a bare `this`, so listening doesn't keep the sprite alive, and the listener
    // must be gone before the sprite is.
    m_touch.listen(
        this, true, [this](Touch* t, Event* e) { return onTouchBegan(t, e); },
        [this](Touch* t, Event* e) { onTouchMoved(t, e); }, [this](Touch* t, Event* e) { onTouchEnded(t, e); });
}

void MySprite::activate() { m_touch.activate(this); }

void MySprite::setVisible(bool visible) {
    Sprite::setVisible(visible);
    m_touch.followVisibility(visible);
}

// A 100 by 50 sprite at (200, 100) with a centred anchor gives (150, 75, 100, 50). Scale and
// rotation are ignored, unlike in containsTouch.
Rect MySprite::rect() const {
    const Size& s = getContentSize();
    const Vec2& a = getAnchorPoint();
    const Vec2& p = getPosition();
    return Rect(p.x - s.width * a.x, p.y - s.height * a.y, s.width, s.height);
}

void MySprite::onExit() {
    m_touch.stopListening();
    Sprite::onExit();
}

bool MySprite::containsTouch(Touch* touch, Event* event) const {
    const Node* target = event->getCurrentTarget() ? event->getCurrentTarget() : this;
    // Converting into the node's own space undoes its scale and rotation, so a plain rectangle
    // from (0, 0) is enough for the test.
    Vec2 p = target->convertToNodeSpace(touch->getLocation());
    const Size& s = getContentSize();
    // An empty sprite (a picture that could not be loaded) is never hit.
    if (s.width <= 0 || s.height <= 0) return false;
    return Rect(0, 0, s.width, s.height).containsPoint(p);
}

bool MySprite::onTouchBegan(Touch* touch, Event* event) {
    if (!m_touch.isEnabled()) return false;
    if (!containsTouch(touch, event)) return false;
    // The callback or a hook may take the sprite off the stage; keep it alive meanwhile.
    RefPtr<MySprite> self(this);
    setOpacity(kPressedOpacity);
    // The callback runs before the pressed scale is set, so a scale it gives the sprite is
    // overwritten by 0.9 on the next line.
    if (calledBegin) m_touch.activate(this);
    setScale(kPressedScale);
    if (touchBeganFunc) touchBeganFunc(touch, event);
    return true;
}

void MySprite::onTouchMoved(Touch* touch, Event* event) {
    if (touchMovedFunc) touchMovedFunc(touch, event);
}

void MySprite::onTouchEnded(Touch* touch, Event* event) {
    RefPtr<MySprite> self(this);
    // Measured while the sprite still has its pressed scale: a picture 100 wide accepts a release
    // over 90. Taking it before the hook also means that a hook moving the sprite can't change the
    // outcome.
    bool hit = containsTouch(touch, event);
    setOpacity(255);
    // The scales are absolute, so after 0.2 seconds the sprite stands at 1.0 whatever scale it had
    // before the press.
    runAction(Sequence::create(ScaleTo::create(0.1f, 1.05f), ScaleTo::create(0.1f, 1.0f)));
    if (touchEndedFunc) touchEndedFunc(touch, event);
    if (hit && !calledBegin) m_touch.activate(this);
}

std::string MySprite::describe() const { return engine::Sprite::describe() + m_touch.describe(m_touch.isEnabled()); }
