// wexUITouchHelper: the touch plumbing the kit's clickable sprites share (MySprite,
// MySpritel, wexUISpriteEx). A sprite holds one as a member and keeps its own press
// behaviour in the three handlers it hands over.
//
// - listen(): makes a single-touch listener wired to the handlers and registers it at
//   scene-graph priority for the sprite (the front-most sprite is asked first); a listener
//   registered earlier through the same helper is removed first, so a sprite never answers
//   a touch twice. stopListening() removes it.
// - The click state: an enabled flag and a click callback; activate() calls the callback
//   with the sender when enabled and a callback is set; followVisibility() is the kit's
//   setVisible rule (showing enables, hiding disables).
#pragma once

#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/input/Event.h"
#include "engine/input/EventListener.h"

namespace engine {
class Node;
}

class wexUITouchHelper {
public:
    using ClickCallback = std::function<void(engine::Ref* sender)>;
    using BeganHandler = std::function<bool(engine::Touch*, engine::Event*)>;
    using TouchHandler = std::function<void(engine::Touch*, engine::Event*)>;

    wexUITouchHelper() = default;
    wexUITouchHelper(const wexUITouchHelper&) = delete;
    wexUITouchHelper& operator=(const wexUITouchHelper&) = delete;
    ~wexUITouchHelper();

    void listen(engine::Node* owner, bool swallow, BeganHandler began, TouchHandler moved, TouchHandler ended);
    void stopListening();
    /// The listener registered by listen(), or null.
    engine::EventListenerTouchOneByOne* listener() const { return m_listener.get(); }
    bool isListening() const { return m_listener && m_listener->isRegistered(); }
    /// Sets whether the listener swallows what it claims; nothing without a listener.
    void setSwallowTouches(bool swallow);

    void setCallback(ClickCallback callback) { m_callback = std::move(callback); }
    bool hasCallback() const { return static_cast<bool>(m_callback); }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    /// Calls the click callback with `sender` when enabled and a callback is set.
    void activate(engine::Ref* sender) const;
    /// The kit's setVisible rule: the enabled flag follows the visibility.
    void followVisibility(bool visible) { m_enabled = visible; }
    /// For the sprite's tree line: " enabled=0|1" for `enabled`, and " listening=0" when
    /// no listener is registered (the sprite cannot be touched at all).
    std::string describe(bool enabled) const;

private:
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_listener;
    ClickCallback m_callback;
    bool m_enabled = false;
};
