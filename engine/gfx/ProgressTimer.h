// ProgressTimer: shows part of a sprite's picture by a percentage. A bar timer shows a
// rectangle that grows from its mid-point (0..1 of the picture each way) along the change
// rate's axes: mid-point (0, 0) with rate (1, 0) fills from the left edge. A radial timer
// shows a sector swept clockwise from twelve o'clock about the mid-point (counter-clockwise
// when reversed). The sprite is kept (not as a child); its colour, opacity and blend apply.
// The ProgressTo and ProgressFromTo actions move the percentage over time.
#pragma once

#include "engine/core/Action.h"
#include "engine/core/Node.h"
#include "engine/gfx/Sprite.h"

namespace engine {

class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };

    /// Content size: the sprite's. Anchor (0.5, 0.5). Null sprite: an empty timer.
    static ProgressTimer* create(Sprite* sprite);
    using Node::init;
    bool init(Sprite* sprite);

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return m_sprite.get(); }
    void setType(Type type) { m_type = type; }
    Type getType() const { return m_type; }
    /// Clamped to 0..100.
    void setPercentage(float percentage);
    float getPercentage() const { return m_percentage; }
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return m_midpoint; }
    /// Bar timers: how much each axis grows with the percentage (0 = always full).
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return m_barChangeRate; }
    void setReverseDirection(bool reverse) { m_reverse = reverse; }
    bool isReverseDirection() const { return m_reverse; }

    void draw(RenderQueue& queue, const AffineTransform& transform) override;
    const char* getClassName() const override { return "ProgressTimer"; }
    /// Adds "percent=P" to the node's line in tree dumps.
    std::string describe() const override;

    ProgressTimer() = default;

private:
    void emit(RenderQueue& queue, const AffineTransform& t, const std::vector<Vec2>& unitPoints,
              const std::vector<uint32_t>& indices);

    RefPtr<Sprite> m_sprite;
    Type m_type = Type::RADIAL;
    float m_percentage = 0.f;
    Vec2 m_midpoint{0.5f, 0.5f};
    Vec2 m_barChangeRate{1.f, 1.f};
    bool m_reverse = false;
};

/// Moves a progress timer's percentage from where it is to `percent`.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    ProgressTo* clone() const override;
    bool init(float duration, float percent);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_to = 0.f, m_from = 0.f;
};

class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
    ProgressFromTo* clone() const override;
    bool init(float duration, float fromPercent, float toPercent);
    void update(float t) override;

private:
    float m_from = 0.f, m_to = 0.f;
};

}  // namespace engine
