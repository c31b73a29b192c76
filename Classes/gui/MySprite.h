// MySprite: the game's plain clickable picture. While pressed it shows opacity 200 and
// scale 0.9; at release it bounces back (1.05, then 1.0) and, when the finger is released
// on it, calls its click callback. It always swallows the touches it claims.
//
// The touch listener is registered at creation with scene-graph priority (the front-most
// sprite is asked first). When the sprite leaves the stage the listener is removed for
// good: a MySprite taken off the stage and put back is no longer clickable.
#pragma once

#include <functional>

#include "engine/base/Ref.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/Event.h"
#include "engine/input/EventListener.h"
#include "gui/wexUITouchHelper.h"

class MySprite : public engine::Sprite {
public:
    using TouchHook = std::function<void(engine::Touch*, engine::Event*)>;
    using ClickCallback = wexUITouchHelper::ClickCallback;

    /// Hooks a scene may set directly; called at press, move and release of a claimed touch.
    TouchHook touchBeganFunc;
    TouchHook touchMovedFunc;
    TouchHook touchEndedFunc;

    /// A sprite of the picture file; a picture that cannot be loaded gives an empty sprite
    /// (zero size, never hit). Null only when the sprite itself cannot be made.
    static MySprite* create(const char* file, ClickCallback callback);
    /// The same with a frame of the sprite-frame cache.
    static MySprite* createWithSpriteFrameName(const std::string& frameName, ClickCallback callback);

    using engine::Sprite::init;
    /// Base initialisation, then the picture file; true unless the base initialisation fails.
    virtual bool init(const char* file);
    bool initFrameName(const std::string& frameName);
    /// Anchor (0.5, 0.5), stores the callback, enables the sprite.
    bool initWithCallback(ClickCallback callback);
    /// Makes the swallowing single-touch listener and registers it for this sprite.
    void initListener();

    void setCallback(ClickCallback callback) { m_touch.setCallback(std::move(callback)); }
    void setEnabled(bool enabled) { m_touch.setEnabled(enabled); }
    bool isEnabled() const { return m_touch.isEnabled(); }
    /// A flag for the scene's own use; it changes neither drawing nor touches.
    void selected() { m_selected = true; }
    void unselected() { m_selected = false; }
    bool isSelected() const { return m_selected; }
    /// Calls the click callback (with this sprite) when enabled and a callback is set.
    void activate();
    /// From now on the callback fires at the press instead of at the release.
    void setCalledBegin() { calledBegin = true; }
    bool isCalledBegin() const { return calledBegin; }

    /// Shows or hides the sprite and enables or disables it with it: showing enables it
    /// whatever setEnabled said before.
    void setVisible(bool visible) override;
    /// The unscaled bounds in the parent's space.
    engine::Rect rect() const;

    void onExit() override;
    const char* getClassName() const override { return "MySprite"; }
    /// The sprite's line in the tree: its picture and whether it takes touches.
    std::string describe() const override;

    engine::EventListenerTouchOneByOne* getTouchListener() const { return m_touch.listener(); }

    MySprite() = default;

protected:
    ~MySprite() override;

private:
    bool containsTouch(engine::Touch* touch, engine::Event* event) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    bool m_selected = false;
    bool calledBegin = false;
    wexUITouchHelper m_touch;  // listener, enabled flag and click callback
};
