// DrawNode: a node that draws solid shapes it keeps until clear(): segments with a
// thickness, lines, filled polygons with a border, rectangles and dots. Shapes are kept in
// node space and drawn with the node's transform, multiplied by its displayed opacity.
#pragma once

#include <vector>

#include "engine/core/Node.h"
#include "engine/core/RenderQueue.h"

namespace engine {

class DrawNode : public Node {
public:
    static DrawNode* create();
    bool init() override;

    /// A band of half-width `radius` from `from` to `to`, with round ends.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    /// A straight line as thick as the line width.
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    /// A filled polygon (convex, or star-shaped around its first vertex) with a border of
    /// `borderWidth` (0 for none). Fewer than three vertices draw nothing.
    void drawPolygon(const Vec2* verts, int count, const Color4F& fill, float borderWidth, const Color4F& border);
    void drawSolidRect(const Vec2& origin, const Vec2& dest, const Color4F& color);
    /// The outline of a rectangle, as thick as the line width.
    void drawRect(const Vec2& origin, const Vec2& dest, const Color4F& color);
    void drawDot(const Vec2& pos, float radius, const Color4F& color);
    /// Thickness of lines and rectangle outlines, in points (default 1).
    void setLineWidth(float width) { m_lineWidth = width; }
    float getLineWidth() const { return m_lineWidth; }
    void clear();

    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    /// Triangles kept so far, node space (tests, hit areas).
    size_t getTriangleCount() const { return m_indices.size() / 3; }

    void draw(RenderQueue& queue, const AffineTransform& transform) override;
    const char* getClassName() const override { return "DrawNode"; }

    DrawNode() = default;

private:
    void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);
    void addQuad(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, const Color4F& color);
    void addFan(const Vec2& center, float radius, const Color4F& color);

    std::vector<Vertex> m_vertices;  // node space
    std::vector<uint32_t> m_indices;
    float m_lineWidth = 1.f;
    BlendFunc m_blend = BlendFunc::normal();
};

}  // namespace engine
