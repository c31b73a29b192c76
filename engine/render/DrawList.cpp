#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// Signed area of a polygon (shoelace).
double polygonArea(const Vec2* p, int n) {
    double twice = 0.;
    for (int i = 0; i < n; ++i) {
        const Vec2& u = p[i];
        const Vec2& v = p[(i + 1) % n];
        twice += double(u.x) * v.y - double(v.x) * u.y;
    }
    return twice * 0.5;
}

// Keeps the part of polygon `in` (n points) where axis coordinate `axis` (0 x, 1 y) is on the
// kept side of `limit` (keepAbove: >= limit). Sutherland-Hodgman, one edge.
int clipEdge(const Vec2* in, int n, Vec2* out, int axis, float limit, bool keepAbove) {
    auto coord = [axis](const Vec2& p) { return axis == 0 ? p.x : p.y; };
    auto inside = [&](const Vec2& p) { return keepAbove ? coord(p) >= limit : coord(p) <= limit; };
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const Vec2& cur = in[i];
        const Vec2& prev = in[(i + n - 1) % n];
        const bool curIn = inside(cur), prevIn = inside(prev);
        if (curIn != prevIn) {
            const float t = (limit - coord(prev)) / (coord(cur) - coord(prev));
            out[m++] = Vec2(prev.x + (cur.x - prev.x) * t, prev.y + (cur.y - prev.y) * t);
        }
        if (curIn) out[m++] = cur;
    }
    return m;
}

Vec2 at(const Vertex& v) { return Vec2(v.x, v.y); }

// The bounding box of the points, clipped to [0, w] x [0, h].
Rect clippedBounds(const Vertex* const* v, int n, float w, float h) {
    float x0 = v[0]->x, x1 = v[0]->x, y0 = v[0]->y, y1 = v[0]->y;
    for (int i = 1; i < n; ++i) {
        x0 = std::min(x0, v[i]->x), x1 = std::max(x1, v[i]->x);
        y0 = std::min(y0, v[i]->y), y1 = std::max(y1, v[i]->y);
    }
    x0 = std::max(x0, 0.f), y0 = std::max(y0, 0.f), x1 = std::min(x1, w), y1 = std::min(y1, h);
    return Rect(x0, y0, std::max(x1 - x0, 0.f), std::max(y1 - y0, 0.f));
}

bool sameColour(const Vertex& a, const Vertex& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// The area of a parallelogram (corners bl, br, tl, tr) inside rectangle r.
double areaIn(const Vertex* q, const Rect& r) {
    Vec2 poly[2][8] = {{at(q[0]), at(q[1]), at(q[3]), at(q[2])}};
    int n = 4;
    n = clipEdge(poly[0], n, poly[1], 0, r.origin.x, true);
    n = clipEdge(poly[1], n, poly[0], 0, r.origin.x + r.size.width, false);
    n = clipEdge(poly[0], n, poly[1], 1, r.origin.y, true);
    n = clipEdge(poly[1], n, poly[0], 1, r.origin.y + r.size.height, false);
    return n < 3 ? 0. : std::abs(polygonArea(poly[0], n));
}

constexpr uint32_t kQuadPattern[6] = {0, 1, 2, 2, 1, 3};

// Six indices that draw four consecutive vertices (corners bl, br, tl, tr) as one quad.
bool isQuadPattern(const uint32_t* idx) {
    for (int k = 0; k < 6; ++k)
        if (idx[k] != idx[0] + kQuadPattern[k]) return false;
    return true;
}

// Corners bl, br, tl, tr of an axis-aligned rectangle, its first side along x or along y.
bool isAxisAligned(const Vertex* q) {
    const bool alongX = q[0].y == q[1].y && q[2].y == q[3].y && q[0].x == q[2].x && q[1].x == q[3].x;
    const bool alongY = q[0].x == q[1].x && q[2].x == q[3].x && q[0].y == q[2].y && q[1].y == q[3].y;
    return alongX != alongY;
}

Rect unite(const Rect& a, const Rect& b) {
    const float x0 = std::min(a.origin.x, b.origin.x), y0 = std::min(a.origin.y, b.origin.y);
    const float x1 = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const float y1 = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace

double coveredArea(const Vec2& a, const Vec2& b, const Vec2& c, float width, float height) {
    const float minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
    const float minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
    if (maxX <= 0.f || maxY <= 0.f || minX >= width || minY >= height) return 0.;
    Vec2 poly[2][8] = {{a, b, c}};
    int n = 3;
    if (minX < 0.f || maxX > width || minY < 0.f || maxY > height) {
        n = clipEdge(poly[0], n, poly[1], 0, 0.f, true);
        n = clipEdge(poly[1], n, poly[0], 0, width, false);
        n = clipEdge(poly[0], n, poly[1], 1, 0.f, true);
        n = clipEdge(poly[1], n, poly[0], 1, height, false);
    }
    return n < 3 ? 0. : std::abs(polygonArea(poly[0], n));
}

void DrawList::addPiece(const DrawCommand& c, const uint32_t* idx, uint32_t count, bool hideable, double area,
                        const Rect& bounds) {
    Piece p{};
    p.type = DrawCommand::Type::Triangles;
    p.command = &c;
    p.hideable = hideable;
    p.quad = -1;
    p.firstIndex = uint32_t(m_pieceIndices.size());
    p.indexCount = count;
    p.area = area;
    p.bounds = bounds;
    m_pieceIndices.insert(m_pieceIndices.end(), idx, idx + count);
    m_pieces.push_back(p);
}

// Looks at a large quad tile by tile (see the header). False when it cannot be: it is then
// drawn whole. A quad looked at in the frame before, with the same corners and state, is
// taken from then. Its six indices lie within the vertices (addQuad checks them).
bool DrawList::cutQuad(const DrawCommand& c, const uint32_t* idx, const Where& where, double area) {
    if (!isQuadPattern(idx)) return false;
    const uint32_t b = idx[0];
    CutKey key;
    std::memset(&key, 0, sizeof key);
    key.texture = c.texture;
    key.state = uint32_t(c.shader) | uint32_t(where.stencilWrite) << 8 | uint32_t(where.inRegion) << 9;
    key.blendSrc = c.blend.src;
    key.blendDst = c.blend.dst;
    key.threshold = where.stencilWrite ? where.threshold : 0.f;
    key.designWidth = m_design.width;
    key.designHeight = m_design.height;
    std::memcpy(key.corners, &(*m_source)[b], sizeof key.corners);
    auto it = m_cuts.find(key);
    if (it == m_cuts.end()) {
        auto old = m_oldCuts.find(key);
        if (old != m_oldCuts.end()) {
            it = m_cuts.emplace(key, std::move(old->second)).first;
            m_oldCuts.erase(old);
        } else {
            CutResult result;
            result.cut = cutAnew(c, key.corners, where, result);
            it = m_cuts.emplace(key, std::move(result)).first;
        }
    }
    const CutResult& cut = it->second;
    if (!cut.cut) return false;
    if (cut.kinds.empty()) return true;  // draws nothing
    Piece p{};
    p.type = DrawCommand::Type::Triangles;
    p.command = &c;
    p.hideable = !where.stencilWrite;
    p.quad = int(m_quads.size());
    p.firstIndex = uint32_t(m_pieceIndices.size());
    p.indexCount = 6;
    p.area = area;
    p.bounds = cut.box;
    m_pieceIndices.insert(m_pieceIndices.end(), idx, idx + 6);
    m_quads.push_back(QuadCut{&cut, uint32_t(m_hiddenTiles.size())});
    m_hiddenTiles.resize(m_hiddenTiles.size() + cut.kinds.size(), 0);
    m_pieces.push_back(p);
    return true;
}

bool DrawList::cutAnew(const DrawCommand& c, const Vertex corners[4], const Where& where, CutResult& out) {
    const Vertex q0 = corners[0], q1 = corners[1], q2 = corners[2], q3 = corners[3];
    if (!sameColour(q0, q1) || !sameColour(q0, q2) || !sameColour(q0, q3)) return false;
    const bool textured = c.shader != ShaderKind::Solid;
    if (textured && (!c.texture || !m_alpha)) return false;

    // What a clear and an opaque tile may skip. Drawing colour: a clear tile leaves the target
    // as it is under a blend that weighs the source by its alpha and keeps the target; an
    // opaque one replaces it under a blend that keeps none of the target at alpha 1.
    // Writing a stencil mask: the alpha test drops every fragment of a clear tile.
    bool dropClear, skipBlend;
    if (where.stencilWrite) {
        // There an opaque tile is one every fragment of which writes (blending plays no part).
        if (!textured || where.threshold < 0.f || where.threshold >= 1.f) return false;
        dropClear = true;
        skipBlend = true;
    } else {
        dropClear = c.blend.src == BlendFunc::SRC_ALPHA &&
                    (c.blend.dst == BlendFunc::ONE_MINUS_SRC_ALPHA || c.blend.dst == BlendFunc::ONE);
        skipBlend = (c.blend.src == BlendFunc::SRC_ALPHA || c.blend.src == BlendFunc::ONE) &&
                    c.blend.dst == BlendFunc::ONE_MINUS_SRC_ALPHA && q0.a == 255;
    }
    using Kind = TextureAlpha::Kind;
    auto kindOf = [&](Kind k) -> uint8_t {
        if (k == Kind::Clear) return dropClear ? kClear : kMixed;
        if (k == Kind::Opaque) return skipBlend ? kOpaque : kMixed;
        return kMixed;
    };
    const uint8_t solid = kindOf(q0.a == 0 ? Kind::Clear : q0.a == 255 ? Kind::Opaque : Kind::Mixed);
    if (!textured && solid == kClear) return true;  // draws nothing

    // A parallelogram in place and in texture: one affine map from its sides' parameters
    // (s along its first side, t along its second) to both, which its two triangles share.
    if (std::abs(q3.x - (q1.x + q2.x - q0.x)) > 1e-3f || std::abs(q3.y - (q1.y + q2.y - q0.y)) > 1e-3f) return false;
    if (std::abs(q3.u - (q1.u + q2.u - q0.u)) > 1e-6f || std::abs(q3.v - (q1.v + q2.v - q0.v)) > 1e-6f) return false;
    const float ex = q1.x - q0.x, ey = q1.y - q0.y, fx = q2.x - q0.x, fy = q2.y - q0.y;
    const float det = ex * fy - ey * fx;
    if (det == 0.f) return false;
    out.axisAligned = isAxisAligned(corners);

    const float w = m_design.width, h = m_design.height;
    const Vertex* pts[4] = {&q0, &q1, &q2, &q3};
    out.box = clippedBounds(pts, 4, w, h);
    const Rect& box = out.box;
    if (box.size.width <= 0.f || box.size.height <= 0.f) return true;  // draws nothing
    const float bx1 = box.origin.x + box.size.width, by1 = box.origin.y + box.size.height;
    out.tx0 = int(std::floor(box.origin.x / kTile));
    out.ty0 = int(std::floor(box.origin.y / kTile));
    out.columns = std::max(int(std::ceil(bx1 / kTile)) - out.tx0, 1);
    out.rows = std::max(int(std::ceil(by1 / kTile)) - out.ty0, 1);
    const int cols = gridColumns(), gridRowCount = gridRows();
    const bool covering = !where.stencilWrite && !where.inRegion;
    out.kinds.resize(size_t(out.columns) * out.rows);
    out.areas.resize(out.kinds.size());
    constexpr float kMargin = 0.01f;  // design units of slack against rounding, for turned quads
    for (int j = 0; j < out.rows; ++j)
        for (int i = 0; i < out.columns; ++i) {
            const int tx = out.tx0 + i, ty = out.ty0 + j;
            const float x0 = std::max(tx * kTile, box.origin.x), x1 = std::min((tx + 1) * kTile, bx1);
            const float y0 = std::max(ty * kTile, box.origin.y), y1 = std::min((ty + 1) * kTile, by1);
            // The tile's corners on the quad's sides: the part of the quad it holds lies in
            // [s0, s1] x [t0, t1] (within [0, 1] x [0, 1]).
            const float m = out.axisAligned ? 0.f : kMargin;
            float s0 = 1e30f, s1 = -1e30f, t0 = 1e30f, t1 = -1e30f;
            for (int k = 0; k < 4; ++k) {
                const float dx = (k & 1 ? x1 + m : x0 - m) - q0.x, dy = (k & 2 ? y1 + m : y0 - m) - q0.y;
                const float s = (dx * fy - dy * fx) / det, t = (ex * dy - ey * dx) / det;
                s0 = std::min(s0, s), s1 = std::max(s1, s), t0 = std::min(t0, t), t1 = std::max(t1, t);
            }
            uint8_t& kind = out.kinds[size_t(j) * out.columns + i];
            const Rect tileRect(x0, y0, x1 - x0, y1 - y0);
            out.areas[size_t(j) * out.columns + i] =
                out.axisAligned ? tileRect.size.width * tileRect.size.height : float(areaIn(corners, tileRect));
            // An axis-aligned quad holds its box whole; a turned one may miss a tile of it.
            const bool inside = out.axisAligned || (s0 >= 0.f && t0 >= 0.f && s1 <= 1.f && t1 <= 1.f);
            if (!out.axisAligned && (s1 < 0.f || t1 < 0.f || s0 > 1.f || t0 > 1.f)) {
                kind = kEmpty;
                continue;
            }
            s0 = std::clamp(s0, 0.f, 1.f), s1 = std::clamp(s1, 0.f, 1.f);
            t0 = std::clamp(t0, 0.f, 1.f), t1 = std::clamp(t1, 0.f, 1.f);
            if (!textured) {
                kind = solid;
            } else {
                float u0 = 1e30f, u1 = -1e30f, v0 = 1e30f, v1 = -1e30f;
                for (int k = 0; k < 4; ++k) {
                    const float s = k & 1 ? s1 : s0, t = k & 2 ? t1 : t0;
                    const float u = q0.u + (q1.u - q0.u) * s + (q2.u - q0.u) * t;
                    const float v = q0.v + (q1.v - q0.v) * s + (q2.v - q0.v) * t;
                    u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
                }
                kind = kindOf(m_alpha->classify(c.texture, u0, v0, u1, v1));
            }
            // What lies wholly on a whole grid tile inside its opaque part is hidden once it
            // is drawn (the last row and column of the grid end at the area's edge).
            if (covering && kind == kOpaque && inside && tx < cols && ty < gridRowCount && x0 == tx * kTile &&
                y0 == ty * kTile && x1 == std::min((tx + 1) * kTile, w) && y1 == std::min((ty + 1) * kTile, h))
                out.covers.push_back(uint32_t(ty * cols + tx));
        }
    out.solidRect = out.axisAligned &&
                    std::all_of(out.kinds.begin(), out.kinds.end(), [](uint8_t k) { return k == kOpaque; });
    return true;
}

void DrawList::addQuad(const DrawCommand& c, const uint32_t* idx, const Where& where) {
    const float w = m_design.width, h = m_design.height;
    const auto& v = *m_source;
    for (int k = 0; k < 6; ++k)
        if (idx[k] >= v.size()) return;
    const double area = coveredArea(at(v[idx[0]]), at(v[idx[1]]), at(v[idx[2]]), w, h) +
                        coveredArea(at(v[idx[3]]), at(v[idx[4]]), at(v[idx[5]]), w, h);
    if (area <= 0.) return;  // nothing of it inside the design area
    if (area >= kCutArea && cutQuad(c, idx, where, area)) return;
    const Vertex* pts[6] = {&v[idx[0]], &v[idx[1]], &v[idx[2]], &v[idx[3]], &v[idx[4]], &v[idx[5]]};
    addPiece(c, idx, 6, !where.stencilWrite, area, clippedBounds(pts, 6, w, h));
    if (where.stencilWrite && isQuadPattern(idx)) {
        // Axis-aligned, and every fragment writes: no alpha test, or a colour above it.
        const Vertex* q = &v[idx[0]];
        const bool writesAll = where.threshold >= 1.f ||
                               (c.shader == ShaderKind::Solid && sameColour(q[0], q[1]) && sameColour(q[0], q[2]) &&
                                sameColour(q[0], q[3]) && float(q[0].a) / 255.f > where.threshold);
        m_pieces.back().fullRect = isAxisAligned(q) && writesAll;
    }
}

void DrawList::findRectMask(size_t begin) {
    Piece& marker = m_pieces[begin];
    if (!marker.command || marker.command->inverted) return;
    int quad = -1;
    size_t shapes = 0;
    const Piece* whole = nullptr;
    for (size_t k = begin + 1; k < m_pieces.size(); ++k) {
        const Piece& p = m_pieces[k];
        if (p.type != DrawCommand::Type::Triangles) return;  // a nested region inside the mask
        if (p.quad >= 0) {
            if (quad >= 0 && p.quad != quad) return;
            quad = p.quad;
            continue;
        }
        if (!p.fullRect || whole) return;
        whole = &p;
        ++shapes;
    }
    if (quad >= 0 && !whole && m_quads[size_t(quad)].cut->solidRect) {
        marker.maskIsRect = true;
        marker.maskRect = m_quads[size_t(quad)].cut->box;
    } else if (quad < 0 && shapes == 1) {
        marker.maskIsRect = true;
        marker.maskRect = whole->bounds;
    }
}

void DrawList::addTriangles(const DrawCommand& c, const Where& where) {
    const uint32_t* idx = m_commandIndices + c.firstIndex;
    const auto& v = *m_source;
    const float w = m_design.width, h = m_design.height;
    auto triangleArea = [&](const uint32_t* t) {
        if (t[0] >= v.size() || t[1] >= v.size() || t[2] >= v.size()) return 0.;
        return coveredArea(at(v[t[0]]), at(v[t[1]]), at(v[t[2]]), w, h);
    };
    if (!m_cut) {
        // As it came: one piece for the whole command.
        double area = 0.;
        for (uint32_t i = 0; i + 3 <= c.indexCount; i += 3) area += triangleArea(idx + i);
        addPiece(c, idx, c.indexCount, false, area, Rect());
        return;
    }
    if (c.quads && c.indexCount % 6 == 0) {
        for (uint32_t i = 0; i < c.indexCount; i += 6) addQuad(c, idx + i, where);
        return;
    }
    for (uint32_t i = 0; i + 3 <= c.indexCount; i += 3) {
        const double area = triangleArea(idx + i);
        if (area <= 0.) continue;
        const Vertex* pts[3] = {&v[idx[i]], &v[idx[i + 1]], &v[idx[i + 2]]};
        addPiece(c, idx + i, 3, !where.stencilWrite, area, clippedBounds(pts, 3, w, h));
    }
}

// Walks the pieces from the last drawn to the first, hiding what lies wholly on grid tiles
// that a cut quad drawn later covers with opaque tiles, and the tiles of cut quads that lie
// on them. A quad's own tiles are looked at before its cover counts.
void DrawList::hideCovered() {
    const int cols = gridColumns(), rows = gridRows();
    if (cols <= 0 || rows <= 0) return;
    m_covered.assign(size_t(cols) * rows, 0);
    for (size_t k = m_pieces.size(); k-- > 0;) {
        Piece& p = m_pieces[k];
        if (p.type != DrawCommand::Type::Triangles) continue;
        if (p.quad >= 0) {
            const QuadCut& q = m_quads[size_t(p.quad)];
            const CutResult& cut = *q.cut;
            if (p.hideable)
                for (int j = 0; j < cut.rows; ++j)
                    for (int i = 0; i < cut.columns; ++i)
                        m_hiddenTiles[q.hidden + size_t(j) * cut.columns + i] =
                            m_covered[size_t(cut.ty0 + j) * cols + size_t(cut.tx0 + i)];
            for (uint32_t t : cut.covers) m_covered[t] = 1;
            continue;
        }
        if (!p.hideable) continue;
        const Rect& r = p.bounds;
        const int tx0 = std::clamp(int(std::floor(r.origin.x / kTile)), 0, cols - 1);
        const int tx1 = std::clamp(int(std::ceil((r.origin.x + r.size.width) / kTile)) - 1, 0, cols - 1);
        const int ty0 = std::clamp(int(std::floor(r.origin.y / kTile)), 0, rows - 1);
        const int ty1 = std::clamp(int(std::ceil((r.origin.y + r.size.height) / kTile)) - 1, 0, rows - 1);
        bool all = true;
        for (int ty = ty0; ty <= ty1 && all; ++ty)
            for (int tx = tx0; tx <= tx1 && all; ++tx) all = m_covered[size_t(ty) * cols + tx] != 0;
        p.hidden = all;
    }
}

namespace {

// What drawing costs, in design units squared of fill: a pixel blended against one drawn
// over; a draw call (or a stencil clear) of its own against the pixels it may save.
constexpr double kBlendWeight = 1.25;
constexpr double kCallArea = 3. * DrawList::kTile * DrawList::kTile;

// The tiles of a cut quad (columns x rows, row by row), with sums over rectangles of them
// of what they need: drawing at all (the quad covers texels that are not clear there and
// nothing drawn later hides it), blending (it covers texels that are not opaque), and of
// the area the quad covers in them.
class TileCover {
public:
    struct Box {
        int i0, j0, i1, j1;  // tiles [i0, i1] x [j0, j1]
        bool empty() const { return i0 > i1 || j0 > j1; }
    };

    TileCover(int columns, int rows, bool clearsMask) : m_columns(columns), m_rows(rows), m_clears(clearsMask) {
        const size_t n = size_t(columns + 1) * size_t(rows + 1);
        m_needed.assign(n, 0);
        m_blended.assign(n, 0);
        m_opaque.assign(n, 0);
        m_area.assign(n, 0.);
    }
    // Tile (i, j): whether it must be drawn, whether it may be drawn without blending, and
    // its area. Set every tile, then call sum().
    void set(int i, int j, bool needed, bool unblendable, double area) {
        const size_t k = at(i + 1, j + 1);
        m_needed[k] = needed;
        m_blended[k] = !unblendable;
        m_opaque[k] = needed && unblendable;
        m_area[k] = area;
    }
    void sum() {
        for (int j = 1; j <= m_rows; ++j)
            for (int i = 1; i <= m_columns; ++i) {
                const size_t k = at(i, j), l = at(i - 1, j), d = at(i, j - 1), ld = at(i - 1, j - 1);
                m_needed[k] += m_needed[l] + m_needed[d] - m_needed[ld];
                m_blended[k] += m_blended[l] + m_blended[d] - m_blended[ld];
                m_opaque[k] += m_opaque[l] + m_opaque[d] - m_opaque[ld];
                m_area[k] += m_area[l] + m_area[d] - m_area[ld];
            }
    }

    Box all() const { return shrink(Box{0, 0, m_columns - 1, m_rows - 1}); }
    bool unblendable(const Box& b) const { return b.empty() || sumOf(m_blended, b) == 0; }
    double area(const Box& b) const { return b.empty() ? 0. : sumOf(m_area, b); }
    // Drawing `b` on its own: its fill, weighted by blending, and its call (a mask's
    // opaque rectangle is set by a clear, without fill).
    double cost(const Box& b) const {
        if (b.empty()) return 0.;
        const bool unblended = unblendable(b);
        if (unblended && m_clears) return kCallArea;
        return area(b) * (unblended ? 1. : kBlendWeight) + kCallArea;
    }
    // The part of `b` that holds all the tiles in it that must be drawn.
    Box shrink(const Box& b) const {
        Box out{b.i1 + 1, b.j1 + 1, b.i0 - 1, b.j0 - 1};
        if (b.empty()) return out;
        for (int j = b.j0; j <= b.j1; ++j)
            if (sumOf(m_needed, Box{b.i0, j, b.i1, j})) {
                out.j0 = std::min(out.j0, j);
                out.j1 = j;
            }
        if (out.j0 > out.j1) return out;
        for (int i = b.i0; i <= b.i1; ++i)
            if (sumOf(m_needed, Box{i, out.j0, i, out.j1})) {
                out.i0 = std::min(out.i0, i);
                out.i1 = i;
            }
        return out;
    }

    // `b` as rectangles that together cost less than it, each tile in one at most: split
    // around the largest rectangle in it that needs no drawing (a hole) or that may be
    // drawn without blending (a core, kept whole), into the bands about it, while that pays.
    void split(const Box& b, std::vector<Box>& out, int depth = 0) const {
        const double whole = cost(b);
        Box bands[2][4];
        double best = whole;
        int chosen = -1;  // 0, 1: around the hole (bands across or along); 2, 3: around the core
        const Box hole = largest(b, false), core = largest(b, true);
        for (int kind = 0; kind < 2 && depth < kMaxDepth; ++kind) {
            const Box& middle = kind == 0 ? hole : core;
            if (middle.empty() || (kind == 1 && middle.i0 == b.i0 && middle.j0 == b.j0 && middle.i1 == b.i1 && middle.j1 == b.j1))
                continue;
            for (int across = 0; across < 2; ++across) {
                Box parts[4];
                aroundOf(b, middle, across != 0, parts);
                double c = kind == 1 ? cost(middle) : 0.;
                for (Box& part : parts) {
                    part = shrink(part);
                    c += cost(part);
                }
                if (c < best) {
                    best = c;
                    chosen = kind * 2 + across;
                    std::copy(parts, parts + 4, bands[kind]);
                }
            }
        }
        if (chosen < 0) {
            out.push_back(b);
            return;
        }
        if (chosen >= 2) out.push_back(core);
        for (const Box& part : bands[chosen / 2])
            if (!part.empty()) split(part, out, depth + 1);
    }

private:
    static constexpr int kMaxDepth = 6;

    size_t at(int i, int j) const { return size_t(j) * size_t(m_columns + 1) + size_t(i); }
    template <typename T>
    T sumOf(const std::vector<T>& p, const Box& b) const {
        return p[at(b.i1 + 1, b.j1 + 1)] - p[at(b.i0, b.j1 + 1)] - p[at(b.i1 + 1, b.j0)] + p[at(b.i0, b.j0)];
    }
    bool tileIs(int i, int j, bool core) const {
        const Box t{i, j, i, j};
        return core ? sumOf(m_opaque, t) != 0 : sumOf(m_needed, t) == 0;
    }
    // The largest rectangle of tiles in `b` that need no drawing, or (`core`) that must be
    // drawn and may be without blending: the histogram of each row's runs upwards.
    Box largest(const Box& b, bool core) const {
        Box best{0, 0, -1, -1};
        if (b.empty()) return best;
        const int w = b.i1 - b.i0 + 1;
        std::vector<int> height(size_t(w), 0), stack;
        int bestTiles = 0;
        for (int j = b.j0; j <= b.j1; ++j) {
            for (int i = 0; i < w; ++i) height[size_t(i)] = tileIs(b.i0 + i, j, core) ? height[size_t(i)] + 1 : 0;
            stack.clear();
            for (int i = 0; i <= w; ++i) {
                const int h = i < w ? height[size_t(i)] : 0;
                while (!stack.empty() && height[size_t(stack.back())] >= h) {
                    const int top = height[size_t(stack.back())];
                    stack.pop_back();
                    const int left = stack.empty() ? 0 : stack.back() + 1;
                    if (top * (i - left) > bestTiles) {
                        bestTiles = top * (i - left);
                        best = Box{b.i0 + left, j - top + 1, b.i0 + i - 1, j};
                    }
                }
                stack.push_back(i);
            }
        }
        return best;
    }
    // The four bands of `b` about `m` inside it: below and above it across the whole of
    // `b`, and beside it; or (`across` false) beside it along the whole of `b`, and below
    // and above it.
    static void aroundOf(const Box& b, const Box& m, bool across, Box out[4]) {
        if (across) {
            out[0] = Box{b.i0, b.j0, b.i1, m.j0 - 1};
            out[1] = Box{b.i0, m.j1 + 1, b.i1, b.j1};
            out[2] = Box{b.i0, m.j0, m.i0 - 1, m.j1};
            out[3] = Box{m.i1 + 1, m.j0, b.i1, m.j1};
        } else {
            out[0] = Box{b.i0, b.j0, m.i0 - 1, b.j1};
            out[1] = Box{m.i1 + 1, b.j0, b.i1, b.j1};
            out[2] = Box{m.i0, b.j0, m.i1, m.j0 - 1};
            out[3] = Box{m.i0, m.j1 + 1, m.i1, b.j1};
        }
    }

    int m_columns, m_rows;
    bool m_clears;
    std::vector<int> m_needed, m_blended, m_opaque;
    std::vector<double> m_area;
};

}  // namespace

// The tiles a cut quad must draw (not clear, missed or hidden), as a few rectangles, each
// drawn without blending when all it holds may be (opaque tiles, tiles the quad misses and
// tiles a later quad hides), or the quad whole when that costs less (TileCover).
void DrawList::drawCut(const Piece& quad, std::vector<Piece>& out) {
    const QuadCut& q = m_quads[size_t(quad.quad)];
    const CutResult& cut = *q.cut;
    const uint8_t* hidden = m_hiddenTiles.data() + q.hidden;
    const int columns = cut.columns, rows = cut.rows;
    // A cut quad that cannot be hidden writes a stencil mask.
    TileCover cover(columns, rows, !quad.hideable && cut.axisAligned);
    bool wholeUnblendable = true;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const size_t t = size_t(j) * size_t(columns) + size_t(i);
            const uint8_t kind = cut.kinds[t];
            const bool unblendable = hidden[t] || kind == kOpaque || kind == kEmpty;
            wholeUnblendable = wholeUnblendable && unblendable;
            cover.set(i, j, !hidden[t] && (kind == kOpaque || kind == kMixed), unblendable, cut.areas[t]);
        }
    cover.sum();
    const TileCover::Box all = cover.all();
    if (all.empty()) return;  // all of it clear, missed or hidden
    std::vector<TileCover::Box> boxes;
    cover.split(all, boxes);
    double cost = 0.;
    for (const TileCover::Box& b : boxes) cost += cover.cost(b);
    const bool wholeBox = all.i0 == 0 && all.j0 == 0 && all.i1 == columns - 1 && all.j1 == rows - 1;
    if ((wholeBox && boxes.size() == 1) || quad.area * (wholeUnblendable ? 1. : kBlendWeight) <= cost) {
        Piece p = quad;
        p.quad = -1;
        p.opaque = wholeUnblendable;
        p.rectangles = wholeUnblendable && cut.axisAligned;
        out.push_back(p);
        return;
    }
    const Rect& box = cut.box;
    const float bx1 = box.origin.x + box.size.width, by1 = box.origin.y + box.size.height;
    // The unblended rectangles first: fewer changes of the blending.
    for (int unblended = 1; unblended >= 0; --unblended)
        for (const TileCover::Box& b : boxes) {
            if (cover.unblendable(b) != (unblended != 0)) continue;
            Piece p = quad;
            p.quad = -1;
            p.opaque = unblended != 0;
            p.rectangles = p.opaque && cut.axisAligned;
            p.clipped = true;
            const float x0 = std::max((cut.tx0 + b.i0) * kTile, box.origin.x);
            const float x1 = std::min((cut.tx0 + b.i1 + 1) * kTile, bx1);
            const float y0 = std::max((cut.ty0 + b.j0) * kTile, box.origin.y);
            const float y1 = std::min((cut.ty0 + b.j1 + 1) * kTile, by1);
            p.clip = Rect(x0, y0, x1 - x0, y1 - y0);
            p.clipOpen = uint8_t((b.i0 == 0 ? DrawBatch::kLeft : 0) | (b.j0 == 0 ? DrawBatch::kBottom : 0) |
                                 (b.i1 == columns - 1 ? DrawBatch::kRight : 0) | (b.j1 == rows - 1 ? DrawBatch::kTop : 0));
            p.area = cover.area(b);
            p.bounds = p.clip;
            out.push_back(p);
        }
}

int DrawList::gridColumns() const { return int(std::ceil(m_design.width / kTile)); }
int DrawList::gridRows() const { return int(std::ceil(m_design.height / kTile)); }

void DrawList::forgetCuts() {
    m_cuts.clear();
    m_oldCuts.clear();
}

size_t DrawList::CutKeyHash::operator()(const CutKey& k) const {
    // FNV-1a over the key's bytes (it has no padding and is zeroed before it is filled).
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&k);
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < sizeof k; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return size_t(h);
}

bool DrawList::CutKey::operator==(const CutKey& o) const { return std::memcmp(this, &o, sizeof o) == 0; }

void DrawList::build(const RenderQueue& queue, const Size& designSize, TextureAlpha* cuts) {
    m_source = &queue.vertices();
    m_commandIndices = queue.indices().data();
    m_alpha = cuts;
    m_cut = cuts != nullptr;
    m_design = designSize;
    m_units.clear();
    m_pieces.clear();
    m_pieceIndices.clear();
    m_batches.clear();
    m_indices.clear();
    m_quads.clear();
    m_hiddenTiles.clear();
    m_drawn.clear();
    // Cuts of the frame before that this frame does not use again go.
    std::swap(m_cuts, m_oldCuts);
    m_cuts.clear();
    const auto& commands = queue.commands();
    const auto& source = queue.indices();

    // Split into units: a lone triangle command, or a whole top-level clipping region.
    bool needsSort = false;
    int depth = 0;
    for (uint32_t i = 0; i < commands.size(); ++i) {
        const DrawCommand& c = commands[i];
        if (depth == 0) {
            if (c.type == DrawCommand::Type::Triangles || c.type == DrawCommand::Type::StencilBegin) {
                if (!m_units.empty() && m_units.back().key != c.globalZ) needsSort = true;
                m_units.push_back(Unit{c.globalZ, i, i + 1});
            }
            if (c.type == DrawCommand::Type::StencilBegin) depth = 1;
            continue;  // a stray Apply or End outside any region is dropped
        }
        m_units.back().last = i + 1;
        if (c.type == DrawCommand::Type::StencilBegin) ++depth;
        if (c.type == DrawCommand::Type::StencilEnd) --depth;
    }
    if (needsSort)
        std::stable_sort(m_units.begin(), m_units.end(), [](const Unit& a, const Unit& b) { return a.key < b.key; });

    // Pieces, checking marker balance inside each region: Begin, Apply, End per level.
    std::vector<bool> applied;        // per open level: StencilApply seen
    std::vector<float> thresholds;    // per open level: its alpha threshold
    std::vector<size_t> begins;       // per open level: its StencilBegin piece
    auto marker = [&](DrawCommand::Type type, const DrawCommand* c) {
        Piece p{};
        p.type = type;
        p.command = c;
        p.quad = -1;
        m_pieces.push_back(p);
    };
    for (const Unit& u : m_units) {
        for (uint32_t i = u.first; i < u.last; ++i) {
            const DrawCommand& c = commands[i];
            switch (c.type) {
                case DrawCommand::Type::Triangles:
                    if (c.indexCount == 0 || c.firstIndex + c.indexCount > source.size()) break;
                    addTriangles(c, Where{!applied.empty() && !applied.back(),
                                          thresholds.empty() ? 1.f : thresholds.back(), !applied.empty()});
                    break;
                case DrawCommand::Type::StencilBegin:
                    applied.push_back(false);
                    thresholds.push_back(c.alphaThreshold);
                    begins.push_back(m_pieces.size());
                    marker(c.type, &c);
                    break;
                case DrawCommand::Type::StencilApply:
                    if (applied.empty() || applied.back()) continue;
                    applied.back() = true;
                    if (m_cut) findRectMask(begins.back());
                    marker(c.type, &c);
                    break;
                case DrawCommand::Type::StencilEnd:
                    if (applied.empty()) continue;
                    applied.pop_back();
                    thresholds.pop_back();
                    begins.pop_back();
                    marker(c.type, &c);
                    break;
            }
        }
    }
    // Close regions the queue left open.
    for (; !applied.empty(); applied.pop_back()) marker(DrawCommand::Type::StencilEnd, nullptr);

    if (m_cut) hideCovered();
    // What is drawn: cut quads as their rectangles, hidden pieces left out.
    for (const Piece& p : m_pieces) {
        if (p.hidden) continue;
        if (p.quad >= 0) drawCut(p, m_drawn);
        else m_drawn.push_back(p);
    }

    // Batches: neighbouring pieces with equal state share one; a clipped piece has its own.
    for (const Piece& p : m_drawn) {
        if (p.type != DrawCommand::Type::Triangles) {
            DrawBatch m;
            m.type = p.type;
            if (p.command) {
                m.alphaThreshold = p.command->alphaThreshold;
                m.inverted = p.command->inverted;
            }
            m.maskIsRect = p.maskIsRect;
            m.maskRect = p.maskRect;
            m.firstIndex = uint32_t(m_indices.size());
            m_batches.push_back(m);
            continue;
        }
        const DrawCommand& c = *p.command;
        const bool join = !m_batches.empty() && m_batches.back().type == DrawCommand::Type::Triangles &&
                          !m_batches.back().clipped && !p.clipped && m_batches.back().shader == c.shader &&
                          m_batches.back().blend == c.blend && m_batches.back().texture == c.texture &&
                          m_batches.back().opaque == p.opaque;
        if (!join) {
            DrawBatch b;
            b.shader = c.shader;
            b.blend = c.blend;
            b.texture = c.texture;
            b.opaque = p.opaque;
            b.rectangles = p.rectangles;
            b.clipped = p.clipped;
            b.clip = p.clip;
            b.clipOpen = p.clipOpen;
            b.firstIndex = uint32_t(m_indices.size());
            b.bounds = m_cut ? p.bounds : Rect(0.f, 0.f, m_design.width, m_design.height);
            m_batches.push_back(b);
        }
        DrawBatch& batch = m_batches.back();
        if (m_cut) batch.bounds = unite(batch.bounds, p.bounds);
        batch.rectangles = batch.rectangles && p.rectangles;
        m_indices.insert(m_indices.end(), m_pieceIndices.begin() + p.firstIndex,
                         m_pieceIndices.begin() + p.firstIndex + p.indexCount);
        batch.indexCount += p.indexCount;
        batch.area += p.area;
    }
}

size_t DrawList::drawCallCount() const {
    size_t n = 0;
    for (const auto& b : m_batches)
        if (b.type == DrawCommand::Type::Triangles) ++n;
    return n;
}

double DrawList::fill() const {
    double area = 0.;
    for (const auto& b : m_batches) area += b.area;
    const double screen = double(m_design.width) * m_design.height;
    return screen > 0. ? area / screen : 0.;
}

}  // namespace engine
