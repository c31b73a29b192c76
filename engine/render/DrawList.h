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
//     colour is looked at tile by tile on a grid of kTile design units: tiles where it
//     covers only fully clear texels are left out where the blend leaves the target
//     unchanged for alpha 0 (in a stencil mask, where the alpha test drops them), tiles of
//     only fully opaque texels may be drawn without blending where the blend gives the
//     source colour for alpha 1 (DrawBatch::opaque);
//   - whatever lies wholly on grid tiles that the opaque tiles of a quad drawn later,
//     outside any clipping region, cover is left out (a cut quad's hidden tiles too);
//   - a clipping mask that is one opaque axis-aligned rectangle is marked as such
//     (DrawBatch::maskIsRect), and a mask's opaque rectangles as such
//     (DrawBatch::rectangles), for the renderer to set them without drawing.
// A cut quad is never split into smaller triangles: the tiles it must draw become a few
// rectangles, and each is the quad's own two triangles drawn only inside its rectangle
// (DrawBatch::clip, a scissor), so every pixel gets exactly the texture coordinates and
// colour the whole quad gives it. Smaller triangles would interpolate them with other
// rounding, which moves a nearest-filtered texel that a pixel centre meets on its edge.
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
    /// Every quad of the batch is an axis-aligned rectangle (its corners bl, br, tl, tr),
    /// or with `clip`, the part of one inside it; with `opaque` in a stencil mask, every
    /// fragment writes: a stencil clear per rectangle may stand for it.
    bool rectangles = false;
    /// With the cuts: the batch is one quad drawn only on the pixels whose centres lie in
    /// `clip` (design units; its left and bottom sides included, its right and top not, so
    /// that rectangles sharing a side share out its pixels). The sides in `clipOpen` are
    /// where the quad's own bounds end: they restrict nothing when it is drawn.
    bool clipped = false;
    Rect clip;
    uint8_t clipOpen = 0;
    static constexpr uint8_t kLeft = 1, kBottom = 2, kRight = 4, kTop = 8;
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
    /// The vertices the indices refer to: the queue's.
    const std::vector<Vertex>& vertices() const { return *m_source; }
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
        bool opaque;      // drawn without blending
        bool hideable;    // colour drawing that an opaque quad drawn later may hide
        bool hidden;
        int quad;         // a cut quad (into m_quads), -1 for any other piece
        bool fullRect;    // a stencil write that sets every pixel of its bounds and no other
        bool rectangles;  // see DrawBatch
        bool maskIsRect;  // StencilBegin: see DrawBatch
        Rect maskRect;
        bool clipped;     // see DrawBatch
        Rect clip;
        uint8_t clipOpen;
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
    void addTriangles(const DrawCommand& c, const Where& where);
    void addQuad(const DrawCommand& c, const uint32_t* idx, const Where& where);
    bool cutQuad(const DrawCommand& c, const uint32_t* idx, const Where& where, double area);
    void addPiece(const DrawCommand& c, const uint32_t* idx, uint32_t count, bool hideable, double area,
                  const Rect& bounds);
    // What a cut quad draws where, tile by tile.
    enum TileKind : uint8_t { kEmpty, kClear, kOpaque, kMixed };
    struct CutResult {
        bool cut = false;
        bool axisAligned = false;
        int tx0 = 0, ty0 = 0, columns = 0, rows = 0;  // its tiles on the design grid
        Rect box;                      // its bounding box inside the design area
        std::vector<uint8_t> kinds;    // per tile, row by row: TileKind, as far as its blend lets a kind count
        std::vector<float> areas;      // per tile: the area of it the quad covers
        std::vector<uint32_t> covers;  // the grid tiles it hides: opaque, and wholly inside it
        bool solidRect = false;        // axis-aligned, every tile opaque: a mask of exactly `box`
    };
    // A cut quad of this frame: its cut, and per tile whether a quad drawn later hides it
    // (m_hiddenTiles from `hidden`).
    struct QuadCut {
        const CutResult* cut;
        uint32_t hidden;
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
    // The pieces a cut quad is drawn as (none, the whole quad, or its rectangles), appended to `out`.
    void drawCut(const Piece& quad, std::vector<Piece>& out);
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
    std::vector<Piece> m_pieces, m_drawn;
    std::vector<uint32_t> m_pieceIndices;
    std::vector<uint8_t> m_covered;  // per grid tile: hidden under an opaque quad drawn later
    std::vector<QuadCut> m_quads;
    std::vector<uint8_t> m_hiddenTiles;
    // The cuts of this frame and of the one before.
    std::unordered_map<CutKey, CutResult, CutKeyHash> m_cuts, m_oldCuts;
    std::vector<DrawBatch> m_batches;
    std::vector<uint32_t> m_indices;
};

/// The area of triangle (a, b, c) inside the rectangle [0, width] x [0, height].
double coveredArea(const Vec2& a, const Vec2& b, const Vec2& c, float width, float height);

}  // namespace engine
