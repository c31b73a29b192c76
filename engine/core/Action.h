// Actions: timed changes applied to a node by the action manager, one step per frame.
//
// Timing: an interval action of duration d that has run for elapsed seconds is at
// t = elapsed / d. It is done once elapsed reaches d (within 1e-6 s, so six frames of
// 1/60 s finish a 0.1 s move exactly), and its last step always applies t = 1, so it ends
// exactly on its end state. Composite actions (sequence, spawn, repeat) drive their parts
// by t, so a call-back step runs in the frame in which its time is reached.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    virtual void startWithTarget(Node* target);
    /// Called once when the action is removed from its target (done or stopped).
    virtual void stop();
    virtual bool isDone() const = 0;
    /// Advances by dt seconds.
    virtual void step(float dt) = 0;
    /// Applies progress t in [0, 1].
    virtual void update(float t) = 0;
    /// An autoreleased copy that has not run, with the same parameters and tag (the parts
    /// of a composite are copied too), so one action can serve as a template for many runs.
    virtual Action* clone() const = 0;

    Node* getTarget() const { return m_target; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }

protected:
    Action() = default;
    /// Gives a fresh copy this action's tag (for clone()).
    template <typename T>
    T* tagged(T* copy) const {
        if (copy) copy->setTag(m_tag);
        return copy;
    }
    Node* m_target = nullptr;
    int m_tag = INVALID_TAG;
};

/// An action with a known duration (0 for instant ones).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }
    FiniteTimeAction* clone() const override = 0;

protected:
    float m_duration = 0.f;
};

/// Base of every action that takes time.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    float getElapsed() const { return m_elapsed; }
    ActionInterval* clone() const override = 0;

protected:
    bool initWithDuration(float d);
    float m_elapsed = 0.f;
    bool m_firstTick = true;
};

/// Base of the actions that happen at once (call-backs, show, hide, place, remove).
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return m_done; }
    void step(float dt) override;
    ActionInstant* clone() const override = 0;

protected:
    bool m_done = false;
};

/// Repeats an interval action forever; not usable inside a sequence.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;
    void update(float) override {}
    RepeatForever* clone() const override;

private:
    RefPtr<ActionInterval> m_inner;
};

}  // namespace engine
