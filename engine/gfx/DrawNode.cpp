/*
 * Collects solid shapes as one growing list of coloured triangles and hands them to the render
 * queue. The public drawing calls break a shape into quads and fans, which all end in addTriangle,
 * the one place that appends vertices and indices. These stay in node space until clear(), so
 * draw() can submit the same shapes again under a different transform, colour or opacity.
 */
#include "engine/gfx/DrawNode.h"

#include <cmath>

namespace engine {

namespace {
// Adding 0.5 rounds to nearest instead of cutting off: 0.5 gives 127.5 + 0.5 = 128.
uint8_t toByte(float f) { return static_cast<uint8_t>(clampValue(f, 0.f, 1.f) * 255.f + 0.5f); }
Vertex vertexAt(const Vec2& p, const Color4F& c) {
    return Vertex{p.x, p.y, 0.f, 0.f, toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
}
constexpr int kCircleSegments = 24;
}  // namespace

DrawNode* DrawNode::create() { return createAutoreleased<DrawNode>(); }

bool DrawNode::init() { return Node::init(); }

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
    // Indices count from the start of the whole list, so with 6 vertices already kept the new
    // triangle is 6, 7, 8.
    uint32_t base = static_cast<uint32_t>(m_vertices.size());
    m_vertices.push_back(vertexAt(a, color));
    m_vertices.push_back(vertexAt(b, color));
    m_vertices.push_back(vertexAt(c, color));
    m_indices.insert(m_indices.end(), {base, base + 1, base + 2});
}

// The corners must run in order around the quad, because it is split along the diagonal a-c.
void DrawNode::addQuad(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, const Color4F& color) {
    addTriangle(a, b, c, color);
    addTriangle(a, c, d, color);
}

void DrawNode::addFan(const Vec2& center, float radius, const Color4F& color) {
    // Written as a negated test so that a NaN radius is refused too.
    if (!(radius > 0.f)) return;
    Vec2 prev(center.x + radius, center.y);
    // Each step turns 15 degrees; the last one reaches the full turn and closes the circle.
    for (int i = 1; i <= kCircleSegments; ++i) {
        float a = 2.f * 3.14159265f * float(i) / kCircleSegments;
        Vec2 next(center.x + radius * std::cos(a), center.y + radius * std::sin(a));
        addTriangle(center, prev, next, color);
        prev = next;
    }
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    if (!(radius > 0.f)) return;
    Vec2 d = to - from;
    float len = d.length();
    // With coinciding ends there is no direction to divide by, and the two caps alone draw a dot.
    if (len > 0.f) {
        // Perpendicular to the segment and `radius` long: from (0,0) to (10,0) with radius 2 it is
        // (0,2).
        Vec2 n = Vec2(-d.y, d.x) * (radius / len);
        addQuad(from + n, from - n, to - n, to + n, color);
    }
    addFan(from, radius, color);
    addFan(to, radius, color);
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    Vec2 d = to - from;
    float len = d.length();
    if (len <= 0.f) return;
    Vec2 n = Vec2(-d.y, d.x) * (m_lineWidth * 0.5f / len);
    addQuad(from + n, from - n, to - n, to + n, color);
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fill, float borderWidth,
                           const Color4F& border) {
    if (!verts || count < 3) return;
    if (fill.a > 0.f)
        for (int i = 1; i + 1 < count; ++i) addTriangle(verts[0], verts[i], verts[i + 1], fill);
    if (borderWidth > 0.f && border.a > 0.f) {
        float saved = m_lineWidth;
        // drawLine takes its thickness from m_lineWidth, so the border width is lent to it and the
        // caller's value put back afterwards.
        m_lineWidth = borderWidth;
        for (int i = 0; i < count; ++i) {
            const Vec2& a = verts[i];
            // The modulo joins the last vertex to the first.
            const Vec2& b = verts[(i + 1) % count];
            drawLine(a, b, border);
            // Square joints so corners are closed.
            float h = borderWidth * 0.5f;
            addQuad(Vec2(a.x - h, a.y - h), Vec2(a.x + h, a.y - h), Vec2(a.x + h, a.y + h), Vec2(a.x - h, a.y + h),
                    border);
        }
        m_lineWidth = saved;
    }
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& dest, const Color4F& color) {
    addQuad(origin, Vec2(dest.x, origin.y), dest, Vec2(origin.x, dest.y), color);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& dest, const Color4F& color) {
    const Vec2 corners[4] = {origin, Vec2(dest.x, origin.y), dest, Vec2(origin.x, dest.y)};
    // A fill with zero alpha makes drawPolygon skip the inside.
    drawPolygon(corners, 4, Color4F(0, 0, 0, 0), m_lineWidth, color);
}

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color) { addFan(pos, radius, color); }

void DrawNode::clear() {
    m_vertices.clear();
    m_indices.clear();
}

void DrawNode::draw(RenderQueue& queue, const AffineTransform& t) {
    if (m_indices.empty() || m_displayedOpacity == 0) return;
    // Works on a copy, since transforming the kept vertices would add up from one draw to the
    // next.
    std::vector<Vertex> world(m_vertices);
    for (Vertex& v : world) {
        Vec2 p = t.apply(Vec2(v.x, v.y));
        v.x = p.x;
        v.y = p.y;
        v.r = static_cast<uint8_t>(v.r * m_displayedColor.r / 255);
        v.g = static_cast<uint8_t>(v.g * m_displayedColor.g / 255);
        v.b = static_cast<uint8_t>(v.b * m_displayedColor.b / 255);
        v.a = static_cast<uint8_t>(v.a * m_displayedOpacity / 255);
    }
    queue.addTriangles(nullptr, ShaderKind::Solid, m_blend, m_globalZOrder, world, m_indices);
}

}  // namespace engine
