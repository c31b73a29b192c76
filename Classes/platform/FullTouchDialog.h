// A transparent layer that swallows every touch while an interstitial is requested or on
// screen, and gives up after 5 s: it then calls its timeout callback with itself.
#pragma once

#include <functional>

#include "engine/core/Scene.h"

namespace engine {
class EventListenerTouchOneByOne;
}

class FullTouchDialog : public engine::Layer {
public:
    static FullTouchDialog* create();
    bool init() override;
    const char* getClassName() const override { return "FullTouchDialog"; }

    void setTimeoutCallback(std::function<void(engine::Ref*)> fn) { m_timeoutCallback = std::move(fn); }
    void removeListener();

    void onEnter() override;
    void onExit() override;

    FullTouchDialog() = default;

protected:
    ~FullTouchDialog() override;

private:
    void initView();
    void initListener();
    void onProgressLoading(float dt);

    engine::EventListenerTouchOneByOne* m_listener = nullptr;
    float m_remainTime = 5.0f;
    std::function<void(engine::Ref*)> m_timeoutCallback;
};
