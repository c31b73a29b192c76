// MySpritel: the clickable picture with a grey tint while pressed, an optional pressed
// scale and a hit area that can be larger or smaller than the picture (ResponseScale).
// It answers only while it and every ancestor are visible; the click callback runs when a
// touch that began on it ends on it.
//
// Created from one name: "#frame" takes a frame of the sprite-frame cache, anything else a
// picture file. The listener is registered at creation and stays registered: the engine
// pauses it while the sprite is off the stage and resumes it when it comes back.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/Event.h"
#include "engine/input/EventListener.h"
#include "gui/wexUITouchHelper.h"

class MySpritel : public engine::Sprite {
public:
    using TouchHook = std::function<void(engine::Touch*, engine::Event*)>;
    using ClickCallback = wexUITouchHelper::ClickCallback;

    /// Hooks a scene may set directly; called at press, move and release of a claimed touch.
    TouchHook touchBeganFunc;
    TouchHook touchMovedFunc;
    TouchHook touchEndedFunc;

    /// Null for a name shorter than 2 characters (the caller must not add it). A picture
    /// that cannot be found gives an empty sprite (zero size, never hit).
    static MySpritel* create(std::string name, ClickCallback callback);

    using engine::Sprite::init;
    using engine::Sprite::setScale;
    /// Base initialisation, then the picture file; true unless the base initialisation fails.
    virtual bool init(const std::string& file);
    bool initFrameName(const std::string& frameName);
    bool initWithCallback(ClickCallback callback);
    void initListener();

    /// Stored for the scenes; the sprite itself plays no sound.
    virtual bool getEndablePlayDefaultSound() const { return EndablePlayDefaultSound; }
    virtual void setEndablePlayDefaultSound(bool on) { EndablePlayDefaultSound = on; }
    /// The grey tint while pressed.
    virtual bool getEndableChangeColor() const { return EndableChangeColor; }
    virtual void setEndableChangeColor(bool on) { EndableChangeColor = on; }
    /// The hit rectangle is the content rectangle scaled by this about its centre.
    virtual float getResponseScale() const { return ResponseScale; }
    virtual void setResponseScale(float scale) { ResponseScale = scale; }

    void setCallback(ClickCallback callback) { m_touch.setCallback(std::move(callback)); }
    void setEnabled(bool enabled) { m_touch.setEnabled(enabled); }
    bool isEnabled() const { return m_touch.isEnabled(); }
    void selected() { m_selected = true; }
    void unselected() { m_selected = false; }
    bool isSelected() const { return m_selected; }
    void activate();
    void setCalledBegin() { calledBegin = true; }
    bool isCalledBegin() const { return calledBegin; }

    /// Shows or hides the sprite and enables or disables it with it.
    void setVisible(bool visible) override;
    /// Also remembers the scale: the sprite returns to it after every press.
    void setScale(float scale) override;
    /// Changes the scale for now only; the next release goes back to the setScale value.
    void changeScale(float scale);
    float getNormalScale() const { return normalScale; }
    /// While pressed, the sprite shows `value` as its scale (when `on`).
    void setEnableChangeScale(bool on, float value);
    /// Whether the listener swallows the touches it claims.
    void setSwallTouchs(bool swallow);
    /// True when the sprite and every ancestor up to the root are visible.
    bool isVisibleInScene() const;
    engine::Rect rect() const;

    const char* getClassName() const override { return "MySpritel"; }
    /// The sprite's line in the tree: its picture and whether it takes touches.
    std::string describe() const override;
    engine::EventListenerTouchOneByOne* getTouchListener() const { return m_touch.listener(); }

    MySpritel() = default;

protected:
    ~MySpritel() override;

private:
    bool containsTouch(engine::Touch* touch, engine::Event* event) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    bool EndablePlayDefaultSound = true;
    bool EndableChangeColor = true;
    float ResponseScale = 1.0f;
    bool m_changeScale = false;
    float changeScaleValue = 0.95f;
    bool m_selected = false;
    bool calledBegin = false;
    float normalScale = 1.0f;
    wexUITouchHelper m_touch;  // listener, enabled flag and click callback
};
