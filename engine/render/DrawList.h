// DrawList: turns one frame's RenderQueue into the sequence of GPU steps the backend runs.
// Commands are ordered stably by global z-order (equal z keeps visit order, i.e. local z and
// order of arrival); a clipping region (StencilBegin to its StencilEnd) moves as one piece,
// keyed by its StencilBegin marker. Consecutive triangle commands with equal state (shader,
// blend, texture) become one batch over a fresh index list. Plain CPU code, no GL.
#pragma once

#include <cstdint>
#include <vector>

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
};

class DrawList {
public:
    /// Rebuilds from `queue`. Unbalanced stencil markers are dropped.
    void build(const RenderQueue& queue);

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
    std::vector<Unit> m_units;
    std::vector<DrawBatch> m_batches;
    std::vector<uint32_t> m_indices;
};

}  // namespace engine
