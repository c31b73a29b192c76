// The draw list one frame's visit produces: triangles with texture, blend function and
// shader, plus stencil markers for clipping. Nodes append in drawing order; the renderer
// sorts stably by global z-order, batches consecutive commands with equal state and draws.
// Nodes never touch the GPU.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/base/Math.h"

namespace engine {

class Texture2D;

/// GL blend factors as plain numbers, so nothing outside the renderer needs GL headers.
struct BlendFunc {
    static constexpr unsigned ZERO = 0, ONE = 1, SRC_ALPHA = 0x0302, ONE_MINUS_SRC_ALPHA = 0x0303,
                              DST_COLOR = 0x0306, ONE_MINUS_DST_COLOR = 0x0307, SRC_COLOR = 0x0300,
                              ONE_MINUS_SRC_COLOR = 0x0301, DST_ALPHA = 0x0304, ONE_MINUS_DST_ALPHA = 0x0305;
    unsigned src = SRC_ALPHA;
    unsigned dst = ONE_MINUS_SRC_ALPHA;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }
    static constexpr BlendFunc normal() { return {SRC_ALPHA, ONE_MINUS_SRC_ALPHA}; }
    static constexpr BlendFunc additive() { return {SRC_ALPHA, ONE}; }
};

enum class ShaderKind : uint8_t {
    Textured,   ///< texture × vertex colour
    Greyscale,  ///< grey = 0.299 r + 0.587 g + 0.114 b of the texture, its own alpha, × vertex colour
    Solid,      ///< vertex colour only
};

struct Vertex {
    float x, y;       ///< design space
    float u, v;       ///< texture coordinates, (0, 0) top-left of the texture
    uint8_t r, g, b, a;
};

struct DrawCommand {
    enum class Type : uint8_t {
        Triangles,
        StencilBegin,  ///< following triangles write the clip mask (alpha-tested) instead of colour
        StencilApply,  ///< mask written; following triangles draw where the mask allows
        StencilEnd,    ///< clipping region ends
    };
    Type type = Type::Triangles;
    ShaderKind shader = ShaderKind::Textured;
    BlendFunc blend;
    Texture2D* texture = nullptr;  ///< null with ShaderKind::Solid
    float globalZ = 0.f;
    float alphaThreshold = 1.f;  ///< stencil writes: fragments with alpha <= threshold are dropped (1 = none)
    bool inverted = false;       ///< StencilApply: draw outside the mask instead of inside
    bool quads = false;          ///< Triangles from addQuad: groups of 4 vertices and 6 indices
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

class RenderQueue {
public:
    void clear();
    /// Appends a quad: corners in design space bl, br, tl, tr, with texture coordinates
    /// for the same corners.
    void addQuad(Texture2D* texture, ShaderKind shader, const BlendFunc& blend, float globalZ, const Vec2 pos[4],
                 const Vec2 uv[4], const Color4B& color);
    /// Appends an indexed triangle list.
    void addTriangles(Texture2D* texture, ShaderKind shader, const BlendFunc& blend, float globalZ,
                      const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices);
    /// A stencil marker. The renderer keeps a clipping region (StencilBegin to its StencilEnd)
    /// together and sorts it as one piece by the StencilBegin marker's `globalZ`.
    void addMarker(DrawCommand::Type type, float alphaThreshold = 1.f, bool inverted = false, float globalZ = 0.f);

    /// Takes over a frame's commands, vertices and indices as another queue had them.
    void assign(std::vector<DrawCommand> commands, std::vector<Vertex> vertices, std::vector<uint32_t> indices) {
        m_commands = std::move(commands);
        m_vertices = std::move(vertices);
        m_indices = std::move(indices);
    }

    const std::vector<DrawCommand>& commands() const { return m_commands; }
    const std::vector<Vertex>& vertices() const { return m_vertices; }
    const std::vector<uint32_t>& indices() const { return m_indices; }

    /// Number of draw calls after batching consecutive equal-state commands.
    size_t batchCount() const;

private:
    void appendCommand(const DrawCommand& cmd);
    std::vector<DrawCommand> m_commands;
    std::vector<Vertex> m_vertices;
    std::vector<uint32_t> m_indices;
};

}  // namespace engine
