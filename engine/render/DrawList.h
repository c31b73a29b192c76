// DrawList: turns one frame's RenderQueue into the sequence of GPU steps the backend runs.
// Commands are ordered stably by global z-order (equal z keeps visit order, i.e. local z and
// order of arrival); a clipping region (StencilBegin to its StencilEnd) moves as one piece,
// keyed by its StencilBegin marker. Consecutive triangle commands with equal state (shader,
// blend, texture) become one batch over a fresh index list. Plain CPU code, no GL.
//
// Each batch also carries what it costs to fill: the area its triangles cover inside the
// design area (design units squared, each triangle clipped to the area on its own, so an
// overlap counts twice, as the GPU draws it twice) and its quad count (triangles / 2).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Math.h"
#include "engine/core/RenderQueue.h"

namespace engine {

struct DrawBatch {
    DrawCommand::Type type = DrawCommand::Type::Triangles;
    ShaderKind shader = ShaderKind::Textured;
    BlendFunc blend;
    Texture2D* texture = nullptr;
    float alphaThreshold = 1.f;  ///< stencil markers
    bool inverted = false;       ///< stencil markers
    uint32_t firstIndex = 0;     ///< into DrawList::indices
    uint32_t indexCount = 0;
    double area = 0.;            ///< covered inside the design area, design units squared
};

class DrawList {
public:
    /// Rebuilds from `queue`. Unbalanced stencil markers are dropped. `designSize` is the
    /// area the viewport shows, for the covered areas.
    void build(const RenderQueue& queue, const Size& designSize = Size(1280.f, 720.f));

    const std::vector<DrawBatch>& batches() const { return m_batches; }
    /// Indices into the queue's vertices, in drawing order.
    const std::vector<uint32_t>& indices() const { return m_indices; }
    /// Number of triangle batches (draw calls).
    size_t drawCallCount() const;

private:
    struct Unit {
        float key;
        uint32_t first;  // command range [first, last)
        uint32_t last;
    };
    void appendTriangles(const DrawCommand& c, const RenderQueue& queue);

    Size m_design;
    std::vector<Unit> m_units;
    std::vector<DrawBatch> m_batches;
    std::vector<uint32_t> m_indices;
};

/// The area of triangle (a, b, c) inside the rectangle [0, width] x [0, height].
double coveredArea(const Vec2& a, const Vec2& b, const Vec2& c, float width, float height);

}  // namespace engine
