// wexUIDialog: the UI kit's modal dialog base. A full-screen colour layer (black at alpha
// 170 by default) that claims and swallows every touch while it is visible, with an
// optional nine-slice background that pops in (0.95 -> 1.05 -> 1.0) when the dialog is
// shown. Controls that are children of the dialog, or drawn above it, still get their
// touches first; everything behind it gets none.
//
// show() puts the dialog on a parent (the running scene when none is given) at z 500;
// hide() takes it off again, animated or at once. A dialog can be shown again after a hide.
#pragma once

#include "engine/base/Ref.h"
#include "engine/core/Action.h"
#include "engine/core/Scene.h"
#include "engine/input/Event.h"
#include "engine/input/EventListener.h"

namespace engine {
class Scale9Sprite;
}

class wexUIDialog : public engine::LayerColor {
public:
    static wexUIDialog* create();
    /// A dialog with the nine-slice picture `name` ("" for an empty background) centred on
    /// the screen, over `color`.
    static wexUIDialog* createWithBackground(const std::string& name, const engine::Color4B& color);

    bool init() override;
    /// Initialises the layer with `color` (kept for show) and adds the background. True.
    bool initWithBackground(const std::string& name, const engine::Color4B& color);
    /// The background's preferred size.
    void setBackgroundSize(float width, float height);
    engine::Scale9Sprite* getBackground() const { return m_background.get(); }
    /// The colour used from the next show on.
    void setBgColor(const engine::Color4B& color) { m_bgColor = color; }
    const engine::Color4B& getBgColor() const { return m_bgColor; }

    /// Re-initialises the layer with the stored colour and adds the dialog to `parent`
    /// (the running scene when null) at the stored z-order, running the entrance action.
    virtual void show(engine::Node* parent);
    /// Removes the dialog: at once, or after the hide action on the background.
    virtual void hide();
    /// The action the background plays when shown (instead of the default pop-in). Each
    /// show runs a copy, so one action can serve several dialogs at once.
    virtual engine::FiniteTimeAction* getShowAct() const { return m_showAct.get(); }
    virtual void setShowAct(engine::FiniteTimeAction* action);
    /// The action the background plays before the dialog is removed (as a copy).
    virtual engine::FiniteTimeAction* getHideAct() const { return m_hideAct.get(); }
    virtual void setHideAct(engine::FiniteTimeAction* action);
    /// Removes the dialog from its parent, with clean-up if setCleanupOnHide(true).
    virtual void onHideActionEnd();

    void setHideOnTouch(bool on) { m_hideOnTouch = on; }
    bool isHideOnTouch() const { return m_hideOnTouch; }
    void setCleanupOnHide(bool on) { m_cleanupOnHide = on; }
    bool isCleanupOnHide() const { return m_cleanupOnHide; }
    void setAnimate(bool on) { m_animate = on; }
    bool isAnimate() const { return m_animate; }
    void setBaseScale(float scale) { m_baseScale = scale; }
    float getBaseScale() const { return m_baseScale; }
    void setShowZOrder(int z) { m_zOrder = z; }
    int getShowZOrder() const { return m_zOrder; }
    void setOvershoot(float overshoot) { m_overshoot = overshoot; }
    /// The node the dialog was last shown on.
    engine::Node* getShowParent() const { return m_parent.get(); }

    /// Moves the background when there is one, else the layer; also when called through a
    /// Node pointer. The Vec2 form still places the layer itself.
    using engine::LayerColor::setPosition;
    void setPosition(float x, float y) override;
    /// The position of the node setPosition(x, y) moves: the background's when there is
    /// one. (Through a Node pointer the layer's own position is read, as actions need.)
    const engine::Vec2& getPosition() const;

    void onEnter() override;
    void onExit() override;

    /// Claims the touch while the dialog is visible.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    /// Hides the dialog when hide-on-touch is set.
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    const char* getClassName() const override { return "wexUIDialog"; }

    wexUIDialog() = default;

protected:
    ~wexUIDialog() override;

private:
    bool m_hideOnTouch = false;
    bool m_cleanupOnHide = false;
    bool m_animate = true;
    float m_baseScale = 1.0f;
    int m_zOrder = 500;
    float m_overshoot = 0.05f;
    engine::RefPtr<engine::FiniteTimeAction> m_showAct;
    engine::RefPtr<engine::FiniteTimeAction> m_hideAct;
    engine::WeakHandle<engine::Scale9Sprite> m_background;
    engine::WeakHandle<engine::Node> m_parent;
    engine::Color4B m_bgColor{0, 0, 0, 170};
};
