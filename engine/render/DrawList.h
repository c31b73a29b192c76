// DrawList: turns one frame's RenderQueue into the sequence of GPU steps the backend runs.
// Commands are ordered stably by global z-order (equal z keeps visit order, i.e. local z and
// order of arrival); a clipping region (StencilBegin to its StencilEnd) moves as one piece,
// keyed by its StencilBegin marker. Consecutive triangle commands with equal state (shader,
// blend, texture) become one batch over a fresh index list. Plain CPU code, no GL.
//
// Each batch also carries what it costs to fill: the area its triangles cover inside the
// design area (design units squared, each triangle clipped to the area on its own, so an
// overlap counts twice, as the GPU draws it twice).
//
// With overdraw cuts (build() given a TextureAlpha), the list draws the same picture with
// fewer pixels:
//   - triangles that cover nothing inside the design area are left out;
//   - a large quad (a sprite, a colour layer) whose corners form a parallelogram with one
//     colour is cut into cells along a grid of kTile design units (the design grid where
//     it is axis-aligned, its own sides where it is turned): cells over fully clear texels
//     are left out where the blend leaves the target unchanged for alpha 0 (in a stencil
//     mask, where the alpha test drops them), cells over fully opaque texels are drawn
//     without blending where the blend gives the source colour for alpha 1
//     (DrawBatch::opaque), the rest is drawn as before;
//   - whatever lies wholly on grid tiles that the opaque cells of a quad drawn later,
//     outside any clipping region, cover is left out;
//   - a clipping mask that is one opaque axis-aligned rectangle is marked as such
//     (DrawBatch::maskIsRect), and a mask's opaque grid cells as rectangles
//     (DrawBatch::rectangles), for the renderer to set them without drawing.
// The cells sample the same texels at the same points as the whole quad; the GPU's
// interpolation across smaller triangles can round a colour differently by a level.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/base/Math.h"
#include "engine/core/RenderQueue.h"
#include "engine/render/TextureAlpha.h"

namespace engine {

struct DrawBatch {
    DrawCommand::Type type = DrawCommand::Type::Triangles;
    ShaderKind shader = ShaderKind::Textured;
    BlendFunc blend;
    Texture2D* texture = nullptr;
    float alphaThreshold = 1.f;  ///< stencil markers
    bool inverted = false;       ///< stencil markers
    bool opaque = false;         ///< every fragment hides what is under it: drawn without blending
    uint32_t firstIndex = 0;     ///< into DrawList::indices
    uint32_t indexCount = 0;
    double area = 0.;            ///< covered inside the design area, design units squared
    /// What it may cover, in design units (with the cuts; without, the whole design area).
    Rect bounds;
    /// StencilBegin, with the cuts: the region's mask is exactly this rectangle of the design
    /// area (one axis-aligned quad every fragment of which writes the mask), so a scissor
    /// may stand for it.
    bool maskIsRect = false;
    Rect maskRect;
    /// Every quad of the batch is an axis-aligned rectangle (its corners bl, br, tl, tr);
    /// with `opaque` in a stencil mask, every fragment writes: a stencil clear per
    /// rectangle may stand for it.
    bool rectangles = false;
};

class DrawList {
public:
    /// Grid of the cut pieces and of the hidden-area test, in design units.
    static constexpr float kTile = 32.f;
    /// Quads covering less than this (design units squared) are never cut.
    static constexpr double kCutArea = 96. * 96.;

    /// Rebuilds from `queue`, which must outlive the list's use. Unbalanced stencil markers
    /// are dropped. `designSize` is the area the viewport shows. With `cuts`, the overdraw
    /// cuts above (the texture pixels are read through it).
    void build(const RenderQueue& queue, const Size& designSize = Size(1280.f, 720.f), TextureAlpha* cuts = nullptr);

    const std::vector<DrawBatch>& batches() const { return m_batches; }
    /// The vertices the indices refer to: the queue's, and with cuts the pieces' after them.
    const std::vector<Vertex>& vertices() const { return m_cut ? m_vertices : *m_source; }
    /// Indices into vertices(), in drawing order.
    const std::vector<uint32_t>& indices() const { return m_indices; }
    /// Forgets the cuts kept from the frame before (a texture went: another may come at its
    /// address with other pixels).
    void forgetCuts();
    /// Number of triangle batches (draw calls).
    size_t drawCallCount() const;
    /// Covered area of all batches over the design area (the fill ratio).
    double fill() const;

private:
    struct Unit {
        float key;
        uint32_t first;  // command range [first, last)
        uint32_t last;
    };
    // A run of triangles in drawing order, or a stencil marker.
    struct Piece {
        DrawCommand::Type type;
        const DrawCommand* command;
        bool opaque;    // drawn without blending
        bool hideable;  // colour drawing that an opaque quad drawn later may hide
        bool hidden;
        int quad;       // the cut quad a cell belongs to (into m_quadTiles), -1 for any other piece
        bool fullRect;  // a stencil write that sets every pixel of its bounds and no other
        bool gridCell;  // a cell of an axis-aligned cut quad: exactly its bounds
        bool maskIsRect;  // StencilBegin: see DrawBatch
        Rect maskRect;
        uint32_t firstIndex, indexCount;  // into m_pieceIndices
        double area;
        Rect bounds;  // design units, clipped to the design area
    };
    // Where a command draws: a stencil mask (with its level's alpha threshold), inside a
    // clipping region, or at the top.
    struct Where {
        bool stencilWrite;
        float threshold;
        bool inRegion;
    };
    // The grid tiles a cut quad hides under its opaque cells: m_tileList[first, first + count).
    struct QuadTiles {
        uint32_t first, count;
        bool solidRect;  // its cells are all opaque and fill its rectangle, `rect`, on the grid
        Rect rect;
    };
    void addTriangles(const DrawCommand& c, const Where& where);
    void addQuad(const DrawCommand& c, const uint32_t* idx, const Where& where);
    bool cutQuad(const DrawCommand& c, const uint32_t* idx, const Where& where);
    void addPiece(const DrawCommand& c, const uint32_t* idx, uint32_t count, bool hideable, double area,
                  const Rect& bounds);
    // A cut quad: its cells in drawing order and the tiles it hides.
    struct CutCell {
        Vertex corners[4];
        bool opaque;
        double area;
        Rect bounds;
    };
    struct CutResult {
        bool cut = false;
        bool gridAligned = false;  // its cells are rectangles on the design grid
        std::vector<CutCell> cells;
        std::vector<uint32_t> tiles;
        bool solidRect = false;
        Rect rect;
    };
    // What decides a cut: the quad's corners and state and the design area (no padding).
    struct CutKey {
        const Texture2D* texture;
        uint32_t state;
        float threshold;
        unsigned blendSrc, blendDst;
        float designWidth, designHeight;
        Vertex corners[4];
        bool operator==(const CutKey& o) const;
    };
    struct CutKeyHash {
        size_t operator()(const CutKey& k) const;
    };
    bool cutAnew(const DrawCommand& c, const Vertex corners[4], const Where& where, CutResult& out);
    void hideCovered();
    // At a region's StencilApply: whether the mask written since its StencilBegin (piece
    // `begin`) is one rectangle, recorded on that piece.
    void findRectMask(size_t begin);
    int gridColumns() const;
    int gridRows() const;

    const std::vector<Vertex>* m_source = nullptr;
    const uint32_t* m_commandIndices = nullptr;
    TextureAlpha* m_alpha = nullptr;
    bool m_cut = false;
    Size m_design;
    std::vector<Unit> m_units;
    std::vector<Piece> m_pieces;
    std::vector<uint32_t> m_pieceIndices;
    std::vector<Vertex> m_vertices;
    std::vector<uint8_t> m_covered;  // per grid tile: hidden under an opaque quad drawn later
    std::vector<QuadTiles> m_quadTiles;
    std::vector<uint32_t> m_tileList;
    // Scratch space of cutQuad, kept between frames.
    struct Cell {
        Vertex corners[4];
        TextureAlpha::Kind kind;
    };
    std::vector<Cell> m_cells;
    // The cuts of this frame and of the one before.
    std::unordered_map<CutKey, CutResult, CutKeyHash> m_cuts, m_oldCuts;
    std::vector<float> m_gridX, m_gridY;
    std::vector<Vertex> m_rowLower, m_rowUpper;
    std::vector<DrawBatch> m_batches;
    std::vector<uint32_t> m_indices;
};

/// The area of triangle (a, b, c) inside the rectangle [0, width] x [0, height].
double coveredArea(const Vec2& a, const Vec2& b, const Vec2& c, float width, float height);

}  // namespace engine
