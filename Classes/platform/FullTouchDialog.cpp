/*
 * An invisible layer that catches every touch begun while it is on screen and calls back once its
 * time has run out. The touch listener lives from init to destruction, while the countdown runs
 * only between onEnter and onExit.
 */
#include "platform/FullTouchDialog.h"

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"

namespace {
constexpr const char* kProgressKey = "onProgressLoading";
}

FullTouchDialog* FullTouchDialog::create() { return engine::createAutoreleased<FullTouchDialog>(); }

bool FullTouchDialog::init() {
    if (!engine::Layer::init()) return false;
    initView();
    initListener();
    return true;
}

FullTouchDialog::~FullTouchDialog() { removeListener(); }

void FullTouchDialog::initView() {
    auto* bg = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    bg->setName("bg");
    addChild(bg);
}

void FullTouchDialog::initListener() {
    if (m_listener) return;
    m_listener = engine::EventListenerTouchOneByOne::create();
    // Keeps the listener alive for as long as m_listener points to it; removeListener gives the
    // reference back.
    m_listener->retain();
    m_listener->setSwallowTouches(true);
    // Returning true claims the touch, and swallowing then keeps it from listeners of lower
    // priority.
    m_listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_listener, this);
}

void FullTouchDialog::removeListener() {
    if (!m_listener) return;
    // The destructor may run after the director is gone, in which case there is no dispatcher to
    // leave.
    if (engine::Director::hasInstance())
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(m_listener);
    m_listener->release();
    m_listener = nullptr;
}

void FullTouchDialog::onEnter() {
    engine::Layer::onEnter();
    // A repeat count of 999 allows 1000 ticks of 0.1 s, about 100 s, so the remaining time ends
    // the countdown and not the tick limit.
    schedule([this](float dt) { onProgressLoading(dt); }, 0.1f, 999, 0.f, kProgressKey);
}

void FullTouchDialog::onExit() {
    unschedule(kProgressKey);
    engine::Layer::onExit();
}

void FullTouchDialog::onProgressLoading(float dt) {
    // Checked before subtracting, so the timeout comes one tick after the time is used up: with
    // 0.1 s left, one tick brings it to 0 and the next calls back.
    if (m_remainTime <= 0.f) {
        unschedule(kProgressKey);
        // The callback usually removes this dialog from its parent: keep it alive until done.
        engine::RefPtr<FullTouchDialog> self(this);
        std::function<void(engine::Ref*)> fn = m_timeoutCallback;
        if (fn) fn(this);
        return;
    }
    m_remainTime -= dt;
}
