/*
 * Runs the life of a modal dialog: show puts it on a parent and starts the entrance on the
 * background, onEnter registers the touch listener, and hide leads to onHideActionEnd, which takes
 * the dialog off so that onExit drops the listener. The animations run on the background node, not
 * on the layer, so without a background the dialog appears and goes at once. Only weak handles to
 * the background and the parent are kept, so both are checked or replaced before use.
 */
#include "gui/wexUIDialog.h"

#include "gui/wexUIHelpers.h"
#include "engine/core/Director.h"
#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/input/EventDispatcher.h"

using namespace engine;

wexUIDialog* wexUIDialog::create() { return createAutoreleased<wexUIDialog>(); }

wexUIDialog* wexUIDialog::createWithBackground(const std::string& name, const Color4B& color) {
    auto* dialog = new wexUIDialog();
    if (!dialog->initWithBackground(name, color)) {
        dialog->release();
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

wexUIDialog::~wexUIDialog() = default;

bool wexUIDialog::init() { return LayerColor::initWithColor(m_bgColor); }

bool wexUIDialog::initWithBackground(const std::string& name, const Color4B& color) {
    LayerColor::initWithColor(color);
    m_bgColor = color;
    Scale9Sprite* background = name.empty() ? nullptr : wex_CreateScale9Sprite(name, Size(0, 0));
    // A missing picture still gives the dialog its (empty) background node.
    if (!background) background = Scale9Sprite::create();
    wex_ToNodeCenter(background, nullptr);
    addChild(background);
    // The child list owns the background; this handle only refers to it, which is why the other
    // methods test it for null.
    m_background = background;
    return true;
}

void wexUIDialog::setBackgroundSize(float width, float height) {
    if (Scale9Sprite* bg = m_background.get()) bg->setPreferredSize(Size(width, height));
}

void wexUIDialog::setShowAct(FiniteTimeAction* action) { m_showAct = action; }

void wexUIDialog::setHideAct(FiniteTimeAction* action) { m_hideAct = action; }

void wexUIDialog::show(Node* parent) {
    // Leaving the old parent below may drop the last reference, so this one keeps the dialog alive
    // until it is added again.
    RefPtr<wexUIDialog> self(this);
    LayerColor::initWithColor(m_bgColor);
    if (getParent()) removeFromParentAndCleanup(false);

    Node* target = parent ? parent : Director::getInstance()->getRunningScene();
    m_parent = target;

    Scale9Sprite* background = m_background.get();
    // A copy of the stored action runs, so the stored one is never started here and can
    // serve several dialogs.
    RefPtr<FiniteTimeAction> entrance;
    // A stored action runs even when m_animate is off; the flag gates only the default pop-in
    // here, whereas in hide it gates both ways of animating.
    if (m_showAct) entrance = m_showAct->clone();
    else if (m_animate && background)
        entrance = Sequence::create(ScaleTo::create(0.15f, m_baseScale + m_overshoot), ScaleTo::create(0.1f, m_baseScale));
    if (entrance && background) {
        background->stopAllActions();
        // The start scale applies to a stored action too. With a base scale of 2.0 the background
        // starts at 1.95, and the default pop-in then goes to 2.05 and settles at 2.0.
        background->setScale(m_baseScale - 0.05f);
        background->runAction(entrance.get());
    }
    if (target) target->addChild(this, m_zOrder);
}

void wexUIDialog::hide() {
    Scale9Sprite* background = m_background.get();
    if (!m_animate || !background) {
        onHideActionEnd();
        return;
    }
    // Ends an entrance that is still running, so it cannot go on scaling the background during the
    // hide action.
    background->stopAllActions();
    auto* done = CallFunc::create([this] { onHideActionEnd(); });
    if (m_hideAct) background->runAction(Sequence::create(m_hideAct->clone(), done));
    else background->runAction(Sequence::create(done));
}

void wexUIDialog::onHideActionEnd() {
    // A second call finds no parent and does nothing, so overlapping hides remove the dialog once.
    if (!getParent()) return;
    // Removal may drop the last reference while the hide sequence on the background is
    // still stepping: let the dialog live to the end of the frame.
    retain();
    autorelease();
    removeFromParentAndCleanup(m_cleanupOnHide);
}

void wexUIDialog::setPosition(float x, float y) {
    if (Scale9Sprite* bg = m_background.get()) bg->setPosition(x, y);
    else LayerColor::setPosition(Vec2(x, y));
}

const Vec2& wexUIDialog::getPosition() const {
    if (Scale9Sprite* bg = m_background.get()) return bg->getPosition();
    return LayerColor::getPosition();
}

void wexUIDialog::onEnter() {
    LayerColor::onEnter();
    // A new listener is made on each entry and removed in onExit, so a dialog shown again does not
    // collect several.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void wexUIDialog::onExit() {
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    stopAllActions();
    unscheduleAllCallbacks();
    LayerColor::onExit();
}

bool wexUIDialog::onTouchBegan(Touch*, Event*) { return isVisibleInScene(this); }

void wexUIDialog::onTouchMoved(Touch*, Event*) {}

// The release point is not tested: a claimed touch that ends anywhere, even on the background,
// hides the dialog.
void wexUIDialog::onTouchEnded(Touch*, Event*) {
    if (m_hideOnTouch) hide();
}
