/*
 * A clickable sprite with an adjustable touch area and optional press effects, a grey tint and a
 * scale change. The factory picks a file or a cached frame from the name, stores the callback and
 * then registers the listener, which leads to the three touch methods. normalScale is the resting
 * size: setScale records it, the press bypasses it and the release returns to it. The click fires
 * once, at the press or at the release, depending on calledBegin.
 */
#include "gui/MySpritel.h"

#include "gui/wexUIHelpers.h"

using namespace engine;

MySpritel* MySpritel::create(std::string name, ClickCallback callback) {
    // Rejects an empty name and a lone "#", which would leave no frame name; other one-character
    // names fail too.
    if (name.size() < 2) return nullptr;
    auto* sprite = new MySpritel();
    bool ok;
    // A leading "#" selects the sprite-frame cache: "#car.png" loads the frame "car.png", while
    // "car.png" loads the file.
    if (name[0] == '#') {
        ok = sprite->initFrameName(name.substr(1));
    } else {
        ok = sprite->init(name);
    }
    if (!ok) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    sprite->initWithCallback(std::move(callback));
    sprite->initListener();
    return sprite;
}

// The node's own destructor stops the actions and callbacks and drops the listener.
MySpritel::~MySpritel() = default;

bool MySpritel::init(const std::string& file) {
    if (!Sprite::init()) return false;
    initWithFile(file);
    return true;
}

bool MySpritel::initFrameName(const std::string& frameName) {
    if (!Sprite::init()) return false;
    initWithSpriteFrameName(frameName);
    return true;
}

bool MySpritel::initWithCallback(ClickCallback callback) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_touch.setCallback(std::move(callback));
    m_selected = false;
    m_touch.setEnabled(true);
    return true;
}

void MySpritel::initListener() {
    m_touch.listen(
        this, true, [this](Touch* t, Event* e) { return onTouchBegan(t, e); },
        [this](Touch* t, Event* e) { onTouchMoved(t, e); }, [this](Touch* t, Event* e) { onTouchEnded(t, e); });
}

void MySpritel::activate() { m_touch.activate(this); }

void MySpritel::setVisible(bool visible) {
    Sprite::setVisible(visible);
    m_touch.followVisibility(visible);
}

void MySpritel::setScale(float scale) {
    normalScale = scale;
    Sprite::setScale(scale);
}

// Leaves normalScale alone, so the change lasts only until the next release: after setScale(0.8)
// and changeScale(1.2), a click brings the sprite back to 0.8.
void MySpritel::changeScale(float scale) { Sprite::setScale(scale); }

void MySpritel::setEnableChangeScale(bool on, float value) {
    m_changeScale = on;
    changeScaleValue = value;
}

void MySpritel::setSwallTouchs(bool swallow) { m_touch.setSwallowTouches(swallow); }

// The leading :: is needed to reach the free helper, because inside the class the member's name
// hides it.
bool MySpritel::isVisibleInScene() const { return ::isVisibleInScene(this); }

Rect MySpritel::rect() const {
    const Size& s = getContentSize();
    const Vec2& a = getAnchorPoint();
    const Vec2& p = getPosition();
    return Rect(p.x - s.width * a.x, p.y - s.height * a.y, s.width, s.height);
}

bool MySpritel::containsTouch(Touch* touch, Event* event) const {
    const Node* target = event->getCurrentTarget() ? event->getCurrentTarget() : this;
    Vec2 p = target->convertToNodeSpace(touch->getLocation());
    const Size& s = getContentSize();
    const float r = ResponseScale;
    // An empty sprite (a picture that could not be loaded) is never hit.
    if (s.width * r <= 0 || s.height * r <= 0) return false;
    // Grows or shrinks the touch area around the picture's centre. For a 100 by 40 picture, a
    // ResponseScale of 1.5 gives (-25, -10, 150, 60) and 0.5 gives (25, 10, 50, 20).
    Rect hit((s.width - s.width * r) * 0.5f, (s.height - s.height * r) * 0.5f, s.width * r, s.height * r);
    return hit.containsPoint(p);
}

bool MySpritel::onTouchBegan(Touch* touch, Event* event) {
    if (!m_touch.isEnabled() || !isVisibleInScene()) return false;
    if (!containsTouch(touch, event)) return false;
    // The callback or a hook may take the sprite off the stage; keep it alive meanwhile.
    RefPtr<MySpritel> self(this);
    if (EndableChangeColor) setColor(Color3B::GRAY);
    // Calls the base version because this class's setScale would store the pressed size as
    // normalScale, and the release could not restore the old one.
    if (m_changeScale) Sprite::setScale(changeScaleValue);
    if (calledBegin) m_touch.activate(this);
    if (touchBeganFunc) touchBeganFunc(touch, event);
    return true;
}

void MySpritel::onTouchMoved(Touch* touch, Event* event) {
    if (touchMovedFunc) touchMovedFunc(touch, event);
}

void MySpritel::onTouchEnded(Touch* touch, Event* event) {
    RefPtr<MySpritel> self(this);
    setColor(Color3B::WHITE);
    // The scale is restored before the hit test, so the release is judged against the resting
    // size, not the pressed one.
    Sprite::setScale(normalScale);
    bool hit = containsTouch(touch, event);
    if (touchEndedFunc) touchEndedFunc(touch, event);
    // `hit` was fixed before the hook ran, but visibility is tested after it, so a hook that hides
    // the sprite cancels the click.
    if (hit && !calledBegin && isVisibleInScene()) m_touch.activate(this);
}

std::string MySpritel::describe() const { return engine::Sprite::describe() + m_touch.describe(m_touch.isEnabled()); }
