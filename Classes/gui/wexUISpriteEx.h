// wexUISpriteEx: the UI kit's button sprite. While pressed it can show a second frame and
// zoom in; it reports the press and the click through call-back actions that receive the
// sprite as their node. A click is a touch that began on it, ended on it, left it at no
// point of its way, and never slid more than the allowed distance (30 points) in a single
// move. A click plays the button's sound, or the class-wide one, when either is set.
//
// The touch listener is registered when the sprite enters the stage and removed when it
// leaves. Only the single-touch mode exists.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/core/InstantActions.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/Event.h"
#include "engine/input/EventListener.h"
#include "gui/wexUITouchHelper.h"

namespace engine {
class Label;
class SpriteFrame;
}  // namespace engine

class wexUISpriteEx : public engine::Sprite {
public:
    /// Picture and normal frame `normal`, shown as `pressed` while pressed; no zoom.
    static wexUISpriteEx* create(const std::string& normal, const std::string& pressed);
    /// One frame; zooms while pressed.
    static wexUISpriteEx* create(const std::string& frameName);
    /// One frame with `node` centred on it as a child; zooms while pressed.
    static wexUISpriteEx* create(const std::string& frameName, engine::Node* node);
    /// An empty sprite.
    static wexUISpriteEx* create();
    /// An empty sprite the size of a kit label showing `text`; zooms while pressed.
    static wexUISpriteEx* createWithString(const std::string& text);
    /// An empty sprite the size of `node`, with the node centred as its child; zooms.
    static wexUISpriteEx* createWitNode(engine::Node* node);
    static wexUISpriteEx* createWithSpriteFrameName(const std::string& name);
    static wexUISpriteEx* createWithSpriteFrame(engine::SpriteFrame* frame);

    using engine::Sprite::init;
    using engine::Sprite::setScale;

    /// Runs with the sprite as its node when a touch begins on it.
    engine::CallFuncN* getBeginTouchCallback() const { return m_beginTouchCallback.get(); }
    void setBeginTouchCallback(engine::CallFuncN* action) { m_beginTouchCallback = action; }
    /// Runs with the sprite as its node at a click.
    engine::CallFuncN* getEndTouchCallback() const { return m_endTouchCallback.get(); }
    void setEndTouchCallback(engine::CallFuncN* action) { m_endTouchCallback = action; }

    /// Stores the name and shows that frame.
    void setNormalSpriteFrame(const std::string& name);
    /// The frame shown while pressed.
    void setDownSpriteFrame(const std::string& name);
    const std::string& getNormalSpriteFrameName() const { return m_normalFrameName; }
    const std::string& getDownSpriteFrameName() const { return m_downFrameName; }

    /// The longest slide, in points, that a single move event may make without cancelling
    /// the click.
    void moveM_AllowTouchMoveDis(int distance) { m_allowTouchMoveDis = static_cast<unsigned>(distance); }
    unsigned getAllowTouchMoveDis() const { return m_allowTouchMoveDis; }

    /// The sound every button plays at a click unless it has its own.
    static void setTouchMusic(const std::string& sound) { m_touchMusic = sound; }
    static const std::string& getTouchMusic() { return m_touchMusic; }
    /// This button's own click sound ("" for the class-wide one).
    void setTouchSound(const std::string& sound) { m_touchSound = sound; }
    const std::string& getTouchSound() const { return m_touchSound; }
    /// Off: clicks play no sound.
    void setPlaySound(bool on) { m_playSound = on; }
    bool isPlaySound() const { return m_playSound; }

    /// Off: touches are declined and the listener is removed; on: a listener is registered.
    void setTouchEnable(bool on);
    bool isTouchEnable() const { return m_touchEnabled; }
    void setSwallowTouches(bool on);
    bool isSwallowTouches() const { return m_swallow; }
    /// 0: single-touch listener (the only mode there is).
    int getTouchMode() const { return m_touchMode; }
    void setZoomOnTouchDown(bool on) { m_zoomOnTouch = on; }
    bool isZoomOnTouchDown() const { return m_zoomOnTouch; }
    /// Grows the hit area by the rectangle's origin (left, bottom) and size (right, top).
    void setTouchMargins(const engine::Rect& margins) { m_touchMargins = margins; }

    /// On: draws the picture in grey (0.299 r + 0.587 g + 0.114 b, its own alpha). Off
    /// changes nothing. The second argument is unused.
    void setEnableGray(bool on, bool unused = false);
    bool isEnableGray() const { return m_gray; }

    /// Scale the sprite rests at; the zoom grows from it.
    void setScale(float scale) override;
    float getNormalScale() const { return m_normalScale; }

    /// The label of createWithString (null otherwise).
    void setString(const std::string& text);
    engine::Label* getStringLabel() const;

    void onEnter() override;
    void onExit() override;
    const char* getClassName() const override { return "wexUISpriteEx"; }
    /// The sprite's line in the tree: its picture and whether it takes touches.
    std::string describe() const override;

    /// True between a press on the sprite and its release.
    bool isShowingPressedFrame() const { return m_showingPressed; }

    wexUISpriteEx() = default;

protected:
    ~wexUISpriteEx() override;

private:
    void registerListener();
    void unregisterListener();
    bool hitTest(engine::Touch* touch) const;
    void runCallback(engine::CallFuncN* action);
    void zoomTo(float scale);
    void adoptCentered(engine::Node* node);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    engine::Rect m_touchMargins;
    engine::Node* m_sender = this;
    engine::RefPtr<engine::CallFuncN> m_beginTouchCallback;
    engine::RefPtr<engine::CallFuncN> m_endTouchCallback;
    bool m_swallow = true;
    int m_touchMode = 0;
    bool m_zoomOnTouch = false;
    float m_zoomStep = 0.2f;
    bool m_touchEnabled = true;
    bool m_playSound = true;
    std::string m_touchSound;
    static std::string m_touchMusic;
    unsigned m_allowTouchMoveDis = 30;
    bool m_gray = false;
    bool m_movedTooFar = false;
    bool m_touchInside = false;
    bool m_showingPressed = false;
    std::string m_normalFrameName;
    std::string m_downFrameName;
    wexUITouchHelper m_touch;  // the listener registered while on the stage and touch-enabled
    float m_normalScale = 1.0f;
    engine::WeakHandle<engine::Label> m_label;
};
