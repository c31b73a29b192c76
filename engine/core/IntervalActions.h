// The interval actions: move, scale, rotate, jump, fade, tint, blink, delay, and the
// composites sequence, spawn and repeat.
//
// Relative actions (MoveBy, JumpBy, RotateBy, ScaleBy) add up: each step applies the change
// of the action's own offset since its previous step, so several of them on one node, or
// one of them plus direct changes by code, all take effect together. The absolute ones
// (MoveTo, JumpTo, RotateTo, ScaleTo) set their value from where they started and end
// exactly on their target.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/core/Action.h"

namespace engine {

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    bool init(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 m_delta;
    Vec2 m_start;    // where the move started, shifted by every change made by others
    Vec2 m_lastSet;  // the position this action set last
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    bool init(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 m_end;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float sx, float sy);
    ScaleTo* clone() const override;
    bool init(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_endX = 1.f, m_endY = 1.f;
    float m_startX = 1.f, m_startY = 1.f;
    float m_deltaX = 0.f, m_deltaY = 0.f;
};

/// Multiplies the scale the node has when the action starts; a change of scale made by
/// others meanwhile carries over as a factor.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float sx, float sy);
    ScaleBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_lastX = 1.f, m_lastY = 1.f;
};

class RotateTo : public ActionInterval {
public:
    RotateTo* clone() const override;
    /// Turns the short way round to `degrees`.
    static RotateTo* create(float duration, float degrees);
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_end = 0.f, m_start = 0.f, m_delta = 0.f;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    RotateBy* clone() const override;
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_angle = 0.f, m_start = 0.f, m_lastSet = 0.f;
};

class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const override;
    bool init(float duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    /// The jump's offset from its start at progress t (the delta itself at t = 1).
    Vec2 offsetAt(float t) const;

    Vec2 m_delta;
    Vec2 m_start;    // as in MoveBy
    Vec2 m_lastSet;
    float m_height = 0.f;
    int m_jumps = 1;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    JumpTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 m_end;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    bool init(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t m_to = 255;
    uint8_t m_from = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    static TintTo* create(float duration, const Color3B& color);
    TintTo* clone() const override;
    bool init(float duration, const Color3B& color);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B m_to;
    Color3B m_from;
};

/// Toggles visibility `times` times; the node's visibility is restored when it ends.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int times);
    Blink* clone() const override;
    bool init(float duration, int times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    int m_times = 1;
    bool m_originalVisible = true;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    bool init(float duration) { return initWithDuration(duration); }
    void update(float) override {}
};

/// Runs its actions one after another.
class Sequence : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <typename... A>
    static Sequence* create(FiniteTimeAction* first, A*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    Sequence* clone() const override;
    bool init(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    std::vector<float> m_starts;
    size_t m_current = 0;
    bool m_currentStarted = false;
};

/// Runs its actions at the same time; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <typename... A>
    static Spawn* create(FiniteTimeAction* first, A*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    Spawn* clone() const override;
    bool init(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    std::vector<bool> m_finished;
};

/// Runs an action `times` times in a row.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    Repeat* clone() const override;
    bool init(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    RefPtr<FiniteTimeAction> m_inner;
    unsigned m_times = 1;
    unsigned m_completed = 0;
};

}  // namespace engine
