// Actions that happen at once: call-backs, show, hide, place, remove self.
#pragma once

#include <functional>

#include "engine/core/Action.h"

namespace engine {

// Lets plain code run as a step among other actions. Whatever the function captures stays alive as
// long as this action or one of its clones holds it.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    CallFunc* clone() const override;
    bool init(std::function<void()> fn);
    void update(float t) override;

private:
    // Each clone gets its own copy: values captured by the function are duplicated, while captured
    // pointers still refer to the same object.
    std::function<void()> m_fn;
};

/// Calls fn with the node that runs the action.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    CallFuncN* clone() const override;
    bool init(std::function<void(Node*)> fn);
    void update(float t) override;

private:
    // May be empty, in which case update does nothing.
    std::function<void(Node*)> m_fn;
};

class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    bool init() { return true; }
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    bool init() { return true; }
    void update(float t) override;
};

// The outcome is decided when the action runs, not when it is created, because it inverts the
// visibility found at that moment.
class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override;
    bool init() { return true; }
    void update(float t) override;
};

// Sets an absolute position, whatever the node's position was before.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    Place* clone() const override;
    bool init(const Vec2& position);
    void update(float t) override;

private:
    Vec2 m_position;
};

/// Removes the node from its parent (with clean-up by default).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    bool init(bool cleanup);
    void update(float t) override;

private:
    // Handed unchanged to removeFromParentAndCleanup, and carried over by clone.
    bool m_cleanup = true;
};

}  // namespace engine
