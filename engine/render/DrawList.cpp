#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/TextureAlpha.h"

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

// Vertex of a quad at parameters (s, t): s from its first to its second corner, t from its
// first to its third.
Vertex lerpQuad(const Vertex& bl, const Vertex& br, const Vertex& tl, float s, float t) {
    Vertex v = bl;
    v.x = bl.x + (br.x - bl.x) * s + (tl.x - bl.x) * t;
    v.y = bl.y + (br.y - bl.y) * s + (tl.y - bl.y) * t;
    v.u = bl.u + (br.u - bl.u) * s + (tl.u - bl.u) * t;
    v.v = bl.v + (br.v - bl.v) * s + (tl.v - bl.v) * t;
    return v;
}

// Grid positions from a to b: a, the multiples of `step` strictly between, b.
void gridLines(float a, float b, float step, std::vector<float>& out) {
    out.clear();
    out.push_back(a);
    for (float g = (std::floor(a / step) + 1.f) * step; g < b; g += step) out.push_back(g);
    out.push_back(b);
}

constexpr uint32_t kQuadPattern[6] = {0, 1, 2, 2, 1, 3};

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

// Cuts a large quad into cells (see the header). False when it cannot be cut: it is then
// drawn whole. A quad cut in the frame before, with the same corners and state, is cut the
// same way again: its cells are taken from then.
bool DrawList::cutQuad(const DrawCommand& c, const uint32_t* idx, const Where& where) {
    const uint32_t b = idx[0];
    for (int k = 0; k < 6; ++k)
        if (idx[k] != b + kQuadPattern[k]) return false;
    CutKey key;
    std::memset(&key, 0, sizeof key);
    key.texture = c.texture;
    key.state = uint32_t(c.shader) | uint32_t(where.stencilWrite) << 8 | uint32_t(where.inRegion) << 9;
    key.blendSrc = c.blend.src;
    key.blendDst = c.blend.dst;
    key.threshold = where.stencilWrite ? where.threshold : 0.f;
    key.designWidth = m_design.width;
    key.designHeight = m_design.height;
    std::memcpy(key.corners, &m_vertices[b], sizeof key.corners);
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
    const int quad = int(m_quadTiles.size());
    m_quadTiles.push_back(QuadTiles{uint32_t(m_tileList.size()), uint32_t(cut.tiles.size()), cut.solidRect, cut.rect});
    m_tileList.insert(m_tileList.end(), cut.tiles.begin(), cut.tiles.end());
    for (const CutCell& cell : cut.cells) {
        Piece p{};
        p.type = DrawCommand::Type::Triangles;
        p.command = &c;
        p.opaque = cell.opaque;
        p.gridCell = cut.gridAligned;
        p.hideable = !where.stencilWrite;
        p.quad = quad;
        p.area = cell.area;
        p.bounds = cell.bounds;
        const uint32_t base = uint32_t(m_vertices.size());
        m_vertices.insert(m_vertices.end(), cell.corners, cell.corners + 4);
        p.firstIndex = uint32_t(m_pieceIndices.size());
        p.indexCount = 6;
        for (uint32_t k : kQuadPattern) m_pieceIndices.push_back(base + k);
        m_pieces.push_back(p);
    }
    return true;
}

bool DrawList::cutAnew(const DrawCommand& c, const Vertex corners[4], const Where& where, CutResult& out) {
    const Vertex q0 = corners[0], q1 = corners[1], q2 = corners[2], q3 = corners[3];
    if (!sameColour(q0, q1) || !sameColour(q0, q2) || !sameColour(q0, q3)) return false;
    const bool textured = c.shader != ShaderKind::Solid;
    if (textured && (!c.texture || !m_alpha)) return false;

    // What a clear and an opaque cell may skip. Drawing colour: a clear cell leaves the target
    // as it is under a blend that weighs the source by its alpha and keeps the target; an
    // opaque one replaces it under a blend that keeps none of the target at alpha 1.
    // Writing a stencil mask: the alpha test drops every fragment of a clear cell.
    bool dropClear, skipBlend;
    if (where.stencilWrite) {
        // There an opaque cell is one every fragment of which writes (blending plays no part).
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
    auto allowed = [&](Kind k) {
        if (k == Kind::Clear && !dropClear) return Kind::Mixed;
        if (k == Kind::Opaque && !skipBlend) return Kind::Mixed;
        return k;
    };
    const Kind solid = allowed(q0.a == 0 ? Kind::Clear : q0.a == 255 ? Kind::Opaque : Kind::Mixed);
    if (!textured && solid == Kind::Clear) return true;  // draws nothing
    auto kindOf = [&](const Vertex* v) {
        if (!textured) return solid;
        float u0 = v[0].u, u1 = v[0].u, v0 = v[0].v, v1 = v[0].v;
        for (int i = 1; i < 4; ++i) {
            u0 = std::min(u0, v[i].u), u1 = std::max(u1, v[i].u);
            v0 = std::min(v0, v[i].v), v1 = std::max(v1, v[i].v);
        }
        return allowed(m_alpha->classify(c.texture, u0, v0, u1, v1));
    };

    const bool alongX = q0.y == q1.y && q2.y == q3.y && q0.x == q2.x && q1.x == q3.x;  // first side along x
    const bool alongY = q0.x == q1.x && q2.x == q3.x && q0.y == q2.y && q1.y == q3.y;  // first side along y
    std::vector<Cell>& cells = m_cells;
    cells.clear();
    int columns = 0, rows = 0;
    std::vector<float>& xs = m_gridX;
    std::vector<float>& ys = m_gridY;
    const bool gridAligned = alongX != alongY;
    if (gridAligned) {
        // Axis-aligned: cut along the design grid, so that whole tiles are cells.
        const float x0 = std::max(std::min(q0.x, q3.x), 0.f), x1 = std::min(std::max(q0.x, q3.x), m_design.width);
        const float y0 = std::max(std::min(q0.y, q3.y), 0.f), y1 = std::min(std::max(q0.y, q3.y), m_design.height);
        if (x0 >= x1 || y0 >= y1) return true;
        auto corner = [&](float x, float y) {
            // Parameters of (x, y) on the quad; the position itself is kept exact.
            float s, t;
            if (alongX) {
                s = (x - q0.x) / (q1.x - q0.x);
                t = (y - q0.y) / (q2.y - q0.y);
            } else {
                s = (y - q0.y) / (q1.y - q0.y);
                t = (x - q0.x) / (q2.x - q0.x);
            }
            Vertex v = lerpQuad(q0, q1, q2, s, t);
            v.x = x;
            v.y = y;
            return v;
        };
        gridLines(x0, x1, kTile, xs);
        gridLines(y0, y1, kTile, ys);
        columns = int(xs.size()) - 1;
        rows = int(ys.size()) - 1;
        std::vector<Vertex>& lower = m_rowLower;
        std::vector<Vertex>& upper = m_rowUpper;
        for (int j = 0; j < rows; ++j) {
            lower.clear();
            upper.clear();
            for (float x : xs) {
                lower.push_back(corner(x, ys[size_t(j)]));
                upper.push_back(corner(x, ys[size_t(j) + 1]));
            }
            for (int i = 0; i < columns; ++i) {
                Cell cell{{lower[size_t(i)], lower[size_t(i) + 1], upper[size_t(i)], upper[size_t(i) + 1]}, Kind::Mixed};
                cell.kind = kindOf(cell.corners);
                cells.push_back(cell);
            }
        }
    } else {
        // Any other parallelogram: cut along its own sides into cells about kTile wide.
        const float ex = q1.x - q0.x, ey = q1.y - q0.y, fx = q2.x - q0.x, fy = q2.y - q0.y;
        if (std::abs(q3.x - (q1.x + fx)) > 1e-3f || std::abs(q3.y - (q1.y + fy)) > 1e-3f) return false;
        if (std::abs(q3.u - (q1.u + q2.u - q0.u)) > 1e-6f || std::abs(q3.v - (q1.v + q2.v - q0.v)) > 1e-6f) return false;
        columns = std::clamp(int(std::ceil(std::sqrt(ex * ex + ey * ey) / kTile)), 1, 64);
        rows = std::clamp(int(std::ceil(std::sqrt(fx * fx + fy * fy) / kTile)), 1, 64);
        auto point = [&](int i, int j) {
            if (i == 0 && j == 0) return q0;
            if (i == columns && j == 0) return q1;
            if (i == 0 && j == rows) return q2;
            if (i == columns && j == rows) return q3;
            return lerpQuad(q0, q1, q2, float(i) / float(columns), float(j) / float(rows));
        };
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i) {
                Cell cell{{point(i, j), point(i + 1, j), point(i, j + 1), point(i + 1, j + 1)}, Kind::Mixed};
                cell.kind = kindOf(cell.corners);
                cells.push_back(cell);
            }
    }

    out.gridAligned = gridAligned;
    if (gridAligned) {
        out.rect = Rect(xs.front(), ys.front(), xs.back() - xs.front(), ys.back() - ys.front());
        out.solidRect = std::all_of(cells.begin(), cells.end(), [](const Cell& c) { return c.kind == Kind::Opaque; });
    }
    std::vector<uint32_t>& tiles = out.tiles;
    if (!where.stencilWrite && !where.inRegion) {
        // The grid tiles that lie wholly inside the quad's opaque cells: what they cover is
        // hidden once the quad is drawn.
        const int cols = gridColumns(), tileRows = gridRows();
        const float w = m_design.width, h = m_design.height;
        auto opaqueAt = [&](int i, int j) { return cells[size_t(j) * columns + i].kind == Kind::Opaque; };
        if (gridAligned) {
            for (int j = 0; j < rows; ++j)
                for (int i = 0; i < columns; ++i) {
                    if (!opaqueAt(i, j)) continue;
                    // Only a cell that is a whole tile (the last row and column end at the area's edge).
                    const float cx0 = xs[size_t(i)], cx1 = xs[size_t(i) + 1], cy0 = ys[size_t(j)], cy1 = ys[size_t(j) + 1];
                    const int tx = int(cx0 / kTile), ty = int(cy0 / kTile);
                    if (cx0 != tx * kTile || cy0 != ty * kTile || tx >= cols || ty >= tileRows) continue;
                    if (cx1 != std::min((tx + 1) * kTile, w) || cy1 != std::min((ty + 1) * kTile, h)) continue;
                    tiles.push_back(uint32_t(ty * cols + tx));
                }
        } else {
            // A tile is covered when, mapped onto the quad's sides, every cell it can reach is opaque.
            const float ex = q1.x - q0.x, ey = q1.y - q0.y, fx = q2.x - q0.x, fy = q2.y - q0.y;
            const float det = ex * fy - ey * fx;
            const Vertex* pts[4] = {&q0, &q1, &q2, &q3};
            const Rect box = clippedBounds(pts, 4, w, h);
            if (det != 0.f && box.size.width > 0.f && box.size.height > 0.f) {
                const int tx0 = int(box.origin.x / kTile), tx1 = std::min(int((box.origin.x + box.size.width) / kTile), cols - 1);
                const int ty0 = int(box.origin.y / kTile), ty1 = std::min(int((box.origin.y + box.size.height) / kTile), tileRows - 1);
                constexpr float kMargin = 0.01f;  // design units of slack against rounding
                for (int ty = ty0; ty <= ty1; ++ty)
                    for (int tx = tx0; tx <= tx1; ++tx) {
                        const float px[2] = {tx * kTile - kMargin, std::min((tx + 1) * kTile, w) + kMargin};
                        const float py[2] = {ty * kTile - kMargin, std::min((ty + 1) * kTile, h) + kMargin};
                        float s0 = 2.f, s1 = -1.f, t0 = 2.f, t1 = -1.f;
                        for (float x : px)
                            for (float y : py) {
                                const float dx = x - q0.x, dy = y - q0.y;
                                const float s = (dx * fy - dy * fx) / det, t = (ex * dy - ey * dx) / det;
                                s0 = std::min(s0, s), s1 = std::max(s1, s), t0 = std::min(t0, t), t1 = std::max(t1, t);
                            }
                        if (s0 < 0.f || t0 < 0.f || s1 > 1.f || t1 > 1.f) continue;
                        const int i0 = int(s0 * columns), i1 = std::min(int(s1 * columns), columns - 1);
                        const int j0 = int(t0 * rows), j1 = std::min(int(t1 * rows), rows - 1);
                        bool all = true;
                        for (int j = j0; j <= j1 && all; ++j)
                            for (int i = i0; i <= i1 && all; ++i) all = opaqueAt(i, j);
                        if (all) tiles.push_back(uint32_t(ty * cols + tx));
                    }
            }
        }
    }

    // The cells do not overlap: the opaque ones first, then the rest, so that each kind
    // forms one batch; neighbours along a row are drawn as one quad again (see build()).
    const float w = m_design.width, h = m_design.height;
    for (int opaque = 1; opaque >= 0; --opaque)
        for (const Cell& cell : cells) {
            if (cell.kind != (opaque ? Kind::Opaque : Kind::Mixed)) continue;
            CutCell kept;
            std::copy(cell.corners, cell.corners + 4, kept.corners);
            kept.opaque = opaque != 0;
            kept.area = coveredArea(at(cell.corners[0]), at(cell.corners[1]), at(cell.corners[2]), w, h) +
                        coveredArea(at(cell.corners[2]), at(cell.corners[1]), at(cell.corners[3]), w, h);
            if (kept.area <= 0.) continue;
            const Vertex* pts[4] = {&cell.corners[0], &cell.corners[1], &cell.corners[2], &cell.corners[3]};
            kept.bounds = clippedBounds(pts, 4, w, h);
            out.cells.push_back(kept);
        }
    return true;
}

void DrawList::addQuad(const DrawCommand& c, const uint32_t* idx, const Where& where) {
    const float w = m_design.width, h = m_design.height;
    const auto& v = m_vertices;
    for (int k = 0; k < 6; ++k)
        if (idx[k] >= v.size()) return;
    const double area = coveredArea(at(v[idx[0]]), at(v[idx[1]]), at(v[idx[2]]), w, h) +
                        coveredArea(at(v[idx[3]]), at(v[idx[4]]), at(v[idx[5]]), w, h);
    if (area <= 0.) return;  // nothing of it inside the design area
    if (area >= kCutArea && cutQuad(c, idx, where)) return;
    const Vertex* pts[6] = {&v[idx[0]], &v[idx[1]], &v[idx[2]], &v[idx[3]], &v[idx[4]], &v[idx[5]]};
    addPiece(c, idx, 6, !where.stencilWrite, area, clippedBounds(pts, 6, w, h));
    if (where.stencilWrite && idx[0] + 3 < v.size()) {
        // Axis-aligned, and every fragment writes: no alpha test, or a colour above it.
        const uint32_t b = idx[0];
        bool pattern = true;
        for (int k = 0; k < 6; ++k) pattern = pattern && idx[k] == b + kQuadPattern[k];
        const Vertex &q0 = v[b], &q1 = v[b + 1], &q2 = v[b + 2], &q3 = v[b + 3];
        const bool alongX = q0.y == q1.y && q2.y == q3.y && q0.x == q2.x && q1.x == q3.x;
        const bool alongY = q0.x == q1.x && q2.x == q3.x && q0.y == q2.y && q1.y == q3.y;
        const bool writesAll = where.threshold >= 1.f ||
                               (c.shader == ShaderKind::Solid && sameColour(q0, q1) && sameColour(q0, q2) &&
                                sameColour(q0, q3) && float(q0.a) / 255.f > where.threshold);
        m_pieces.back().fullRect = pattern && alongX != alongY && writesAll;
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
    if (quad >= 0 && !whole && m_quadTiles[size_t(quad)].solidRect) {
        marker.maskIsRect = true;
        marker.maskRect = m_quadTiles[size_t(quad)].rect;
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
// that a cut quad drawn later covers with opaque cells. A quad's own cells are looked at
// before its tiles count.
void DrawList::hideCovered() {
    const int cols = gridColumns(), rows = gridRows();
    if (cols <= 0 || rows <= 0) return;
    m_covered.assign(size_t(cols) * rows, 0);
    for (size_t k = m_pieces.size(); k-- > 0;) {
        Piece& p = m_pieces[k];
        if (p.type == DrawCommand::Type::Triangles && p.hideable) {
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
        // The first cell of a quad (the last one met here): the quad's tiles now count.
        if (p.quad >= 0 && (k == 0 || m_pieces[k - 1].quad != p.quad)) {
            const QuadTiles& q = m_quadTiles[size_t(p.quad)];
            for (uint32_t t = q.first; t < q.first + q.count; ++t) m_covered[m_tileList[t]] = 1;
        }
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
    m_quadTiles.clear();
    m_tileList.clear();
    // Cuts of the frame before that this frame does not use again go.
    std::swap(m_cuts, m_oldCuts);
    m_cuts.clear();
    if (m_cut) m_vertices = queue.vertices();
    else m_vertices.clear();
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

    // Batches: neighbouring pieces with equal state share one.
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        const Piece& p = m_pieces[i];
        if (p.hidden) continue;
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
                          m_batches.back().shader == c.shader && m_batches.back().blend == c.blend &&
                          m_batches.back().texture == c.texture && m_batches.back().opaque == p.opaque;
        if (!join) {
            DrawBatch b;
            b.shader = c.shader;
            b.blend = c.blend;
            b.texture = c.texture;
            b.opaque = p.opaque;
            b.rectangles = p.gridCell;
            b.firstIndex = uint32_t(m_indices.size());
            b.bounds = m_cut ? p.bounds : Rect(0.f, 0.f, m_design.width, m_design.height);
            m_batches.push_back(b);
        }
        DrawBatch& batch = m_batches.back();
        if (m_cut) batch.bounds = unite(batch.bounds, p.bounds);
        batch.rectangles = batch.rectangles && p.gridCell;
        if (p.quad < 0) {
            m_indices.insert(m_indices.end(), m_pieceIndices.begin() + p.firstIndex,
                             m_pieceIndices.begin() + p.firstIndex + p.indexCount);
            batch.indexCount += p.indexCount;
            batch.area += p.area;
            continue;
        }
        // A cell of a cut quad, with the cells after it that continue its row.
        const uint32_t first = m_pieceIndices[p.firstIndex];
        uint32_t last = first;
        double area = p.area;
        while (i + 1 < m_pieces.size()) {
            const Piece& next = m_pieces[i + 1];
            if (next.hidden || next.quad != p.quad || next.opaque != p.opaque) break;
            const uint32_t base = m_pieceIndices[next.firstIndex];
            const Vertex &a = m_vertices[last + 1], &b = m_vertices[last + 3];
            const Vertex &na = m_vertices[base], &nb = m_vertices[base + 2];
            if (a.x != na.x || a.y != na.y || b.x != nb.x || b.y != nb.y) break;
            last = base;
            area += next.area;
            batch.bounds = unite(batch.bounds, next.bounds);
            ++i;
        }
        const uint32_t quad[6] = {first, last + 1, first + 2, first + 2, last + 1, last + 3};
        m_indices.insert(m_indices.end(), quad, quad + 6);
        batch.indexCount += 6;
        batch.area += area;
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
