/*
 * Draws a sprite's quad only as far as a percentage reaches, as a rectangle or as a fan of
 * triangles. Both shapes are worked out in a unit square, and one shared step maps that square to
 * the sprite's corners and texture coordinates, so the shape code knows nothing of atlas
 * placement. Nothing is cached: the shape is rebuilt from the current settings at each draw. The
 * two actions at the end change the picture only through setPercentage, whose clamping therefore
 * covers them too.
 */
#include "engine/gfx/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace engine {

ProgressTimer* ProgressTimer::create(Sprite* sprite) { return createAutoreleased<ProgressTimer>(sprite); }

bool ProgressTimer::init(Sprite* sprite) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    m_sprite = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size::ZERO);
}

void ProgressTimer::setPercentage(float percentage) {
    // Non-finite input is caught before clamping because NaN fails every comparison. Infinity
    // therefore gives 0, not 100.
    m_percentage = std::isfinite(percentage) ? clampValue(percentage, 0.f, 100.f) : 0.f;
}

void ProgressTimer::setMidpoint(const Vec2& m) {
    m_midpoint = Vec2(clampValue(m.x, 0.f, 1.f), clampValue(m.y, 0.f, 1.f));
}

void ProgressTimer::setBarChangeRate(const Vec2& r) {
    m_barChangeRate = Vec2(clampValue(r.x, 0.f, 1.f), clampValue(r.y, 0.f, 1.f));
}

// Points are in the unit square of the sprite's quad ((0, 0) its bottom-left corner); they are
// mapped to positions and texture coordinates by interpolating the quad's corners.
void ProgressTimer::emit(RenderQueue& queue, const AffineTransform& t, const std::vector<Vec2>& unit,
                         const std::vector<uint32_t>& indices) {
    Vec2 pos[4], uv[4];
    m_sprite->getQuad(pos, uv);  // bl, br, tl, tr
    // Interpolates along the bottom and top edges by x, then between them by y: (0.5, 1) is the
    // middle of the top edge. Using the same weights for positions and texture coordinates keeps
    // the picture in place as the shape grows.
    auto lerp4 = [](const Vec2 c[4], const Vec2& p) {
        Vec2 bottom = c[0] + (c[1] - c[0]) * p.x;
        Vec2 top = c[2] + (c[3] - c[2]) * p.x;
        return bottom + (top - bottom) * p.y;
    };
    const Color3B& sc = m_sprite->getColor();
    // Each product is computed as int, so it cannot overflow a byte: 128 * 128 / 255 gives 64.
    const uint8_t r = uint8_t(sc.r * m_displayedColor.r / 255), g = uint8_t(sc.g * m_displayedColor.g / 255),
                  b = uint8_t(sc.b * m_displayedColor.b / 255),
                  a = uint8_t(m_sprite->getOpacity() * m_displayedOpacity / 255);
    std::vector<Vertex> vertices;
    vertices.reserve(unit.size());
    for (const Vec2& p : unit) {
        Vec2 w = t.apply(lerp4(pos, p));
        Vec2 tc = lerp4(uv, p);
        vertices.push_back(Vertex{w.x, w.y, tc.x, tc.y, r, g, b, a});
    }
    queue.addTriangles(m_sprite->getTexture(),
                       m_sprite->isGreyscale() ? ShaderKind::Greyscale : ShaderKind::Textured,
                       m_sprite->getBlendFunc(), m_globalZOrder, vertices, indices);
}

void ProgressTimer::draw(RenderQueue& queue, const AffineTransform& t) {
    if (!m_sprite || !m_sprite->getTexture() || m_percentage <= 0.f || m_displayedOpacity == 0) return;
    const float alpha = m_percentage / 100.f;

    if (m_type == Type::BAR) {
        // The shown rectangle has, on each axis, the full extent where the rate is 0 and
        // `alpha` of it where the rate is 1, centred on the mid-point and pushed inside.
        Vec2 half((1.f - m_barChangeRate.x + alpha * m_barChangeRate.x) * 0.5f,
                  (1.f - m_barChangeRate.y + alpha * m_barChangeRate.y) * 0.5f);
        // With mid-point (0, 0), rate (1, 0) and 25 percent, half is (0.125, 0.5), so x runs from
        // -0.125 to 0.125 and y from -0.5 to 0.5. The shifts below turn that into 0..0.25 and
        // 0..1.
        Vec2 lo = m_midpoint - half, hi = m_midpoint + half;
        // Each correction moves both ends by the same amount, which keeps the extent. As the
        // extent is at most 1, pushing one side in does not push the other out.
        if (lo.x < 0.f) { hi.x -= lo.x; lo.x = 0.f; }
        if (hi.x > 1.f) { lo.x -= hi.x - 1.f; hi.x = 1.f; }
        if (lo.y < 0.f) { hi.y -= lo.y; lo.y = 0.f; }
        if (hi.y > 1.f) { lo.y -= hi.y - 1.f; hi.y = 1.f; }
        emit(queue, t, {lo, Vec2(hi.x, lo.y), Vec2(lo.x, hi.y), hi}, {0, 1, 2, 2, 1, 3});
        return;
    }

    // Radial: a fan about the mid-point through the square's corners that the sweep passes.
    const float sweep = alpha * 2.f * 3.14159265f;
    const float sign = m_reverse ? -1.f : 1.f;
    const Vec2 c = m_midpoint;
    // Angle of a point about the mid-point, measured from twelve o'clock in sweep direction.
    auto angleOf = [&](const Vec2& p) {
        // Passing x before y puts zero at the top instead of at the right. A point straight to the
        // right gives a quarter turn, or three quarters when sign is -1.
        float a = std::atan2(sign * (p.x - c.x), p.y - c.y);
        return a < 0.f ? a + 2.f * 3.14159265f : a;
    };
    // Where the ray at angle `a` leaves the unit square.
    auto edgePoint = [&](float a) {
        Vec2 d(sign * std::sin(a), std::cos(a));
        // Takes the nearest side the ray meets. Near-zero components are left out to avoid
        // dividing by them; the other component of a unit direction is then close to 1, so tMax
        // gets a real value.
        float tMax = 1e9f;
        if (d.x > 1e-6f) tMax = std::min(tMax, (1.f - c.x) / d.x);
        if (d.x < -1e-6f) tMax = std::min(tMax, -c.x / d.x);
        if (d.y > 1e-6f) tMax = std::min(tMax, (1.f - c.y) / d.y);
        if (d.y < -1e-6f) tMax = std::min(tMax, -c.y / d.y);
        Vec2 p = c + d * tMax;
        return Vec2(clampValue(p.x, 0.f, 1.f), clampValue(p.y, 0.f, 1.f));
    };
    std::vector<std::pair<float, Vec2>> corners;
    for (const Vec2& k : {Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Vec2(1, 1)}) {
        // A corner lying on the mid-point has no direction, hence no angle to sort by.
        if (k == c) continue;
        float a = angleOf(k);
        // Strict comparisons, because a corner exactly at the start or end of the sweep is already
        // supplied by edgePoint.
        if (a > 0.f && a < sweep) corners.emplace_back(a, k);
    }
    // The fan needs its rim in sweep order. At 50 percent about the centre the rim is (0.5, 1),
    // (1, 1), (1, 0), (0.5, 0), which makes three triangles.
    std::sort(corners.begin(), corners.end(), [](auto& x, auto& y) { return x.first < y.first; });
    std::vector<Vec2> points{c, edgePoint(0.f)};
    for (auto& k : corners) points.push_back(k.second);
    points.push_back(edgePoint(std::min(sweep, 2.f * 3.14159265f)));
    std::vector<uint32_t> indices;
    for (uint32_t i = 1; i + 1 < points.size(); ++i) indices.insert(indices.end(), {0, i, i + 1});
    emit(queue, t, points, indices);
}

// --- actions

ProgressTo* ProgressTo::create(float duration, float percent) {
    return createAutoreleased<ProgressTo>(duration, percent);
}

// The start value is not passed on, since the copy reads its own when it starts.
ProgressTo* ProgressTo::clone() const { return tagged(ProgressTo::create(m_duration, m_to)); }

bool ProgressTo::init(float duration, float percent) {
    initWithDuration(duration);
    m_to = percent;
    return true;
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* timer = dynamic_cast<ProgressTimer*>(target);
    // Read at start, not at creation, so the action continues from whatever earlier actions left.
    // On a target that is not a ProgressTimer, update does nothing.
    m_from = timer ? timer->getPercentage() : 0.f;
}

void ProgressTo::update(float t) {
    if (auto* timer = dynamic_cast<ProgressTimer*>(m_target)) timer->setPercentage(m_from + (m_to - m_from) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
    return createAutoreleased<ProgressFromTo>(duration, fromPercent, toPercent);
}

ProgressFromTo* ProgressFromTo::clone() const { return tagged(ProgressFromTo::create(m_duration, m_from, m_to)); }

bool ProgressFromTo::init(float duration, float fromPercent, float toPercent) {
    initWithDuration(duration);
    m_from = fromPercent;
    m_to = toPercent;
    return true;
}

// Uses the given start value as it is, so running the action again begins at m_from whatever the
// timer shows by then.
void ProgressFromTo::update(float t) {
    if (auto* timer = dynamic_cast<ProgressTimer*>(m_target)) timer->setPercentage(m_from + (m_to - m_from) * t);
}

}  // namespace engine

namespace engine {

std::string ProgressTimer::describe() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, " percent=%g", m_percentage);
    return Node::describe() + buf;
}

}  // namespace engine
