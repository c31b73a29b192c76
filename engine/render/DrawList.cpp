#include "engine/render/DrawList.h"

#include <algorithm>

namespace engine {

namespace {
bool sameState(const DrawBatch& b, const DrawCommand& c) {
    return b.type == DrawCommand::Type::Triangles && b.shader == c.shader && b.blend == c.blend &&
           b.texture == c.texture;
}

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

void DrawList::appendTriangles(const DrawCommand& c, const RenderQueue& queue) {
    const auto& source = queue.indices();
    const auto& vertices = queue.vertices();
    if (m_batches.empty() || !sameState(m_batches.back(), c)) {
        DrawBatch b;
        b.shader = c.shader;
        b.blend = c.blend;
        b.texture = c.texture;
        b.firstIndex = uint32_t(m_indices.size());
        m_batches.push_back(b);
    }
    DrawBatch& batch = m_batches.back();
    const uint32_t* idx = source.data() + c.firstIndex;
    m_indices.insert(m_indices.end(), idx, idx + c.indexCount);
    batch.indexCount += c.indexCount;
    for (uint32_t i = 0; i + 3 <= c.indexCount; i += 3) {
        if (idx[i] >= vertices.size() || idx[i + 1] >= vertices.size() || idx[i + 2] >= vertices.size()) continue;
        const Vertex& p = vertices[idx[i]];
        const Vertex& q = vertices[idx[i + 1]];
        const Vertex& r = vertices[idx[i + 2]];
        batch.area += coveredArea(Vec2(p.x, p.y), Vec2(q.x, q.y), Vec2(r.x, r.y), m_design.width, m_design.height);
    }
}

void DrawList::build(const RenderQueue& queue, const Size& designSize) {
    m_design = designSize;
    m_units.clear();
    m_batches.clear();
    m_indices.clear();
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

    // Emit, checking marker balance inside each region: Begin, Apply, End per level.
    std::vector<bool> applied;  // per open level: StencilApply seen
    for (const Unit& u : m_units) {
        for (uint32_t i = u.first; i < u.last; ++i) {
            const DrawCommand& c = commands[i];
            switch (c.type) {
                case DrawCommand::Type::Triangles: {
                    if (c.indexCount == 0 || c.firstIndex + c.indexCount > source.size()) break;
                    appendTriangles(c, queue);
                    break;
                }
                case DrawCommand::Type::StencilBegin:
                    applied.push_back(false);
                    break;
                case DrawCommand::Type::StencilApply:
                    if (applied.empty() || applied.back()) continue;
                    applied.back() = true;
                    break;
                case DrawCommand::Type::StencilEnd:
                    if (applied.empty()) continue;
                    applied.pop_back();
                    break;
            }
            if (c.type != DrawCommand::Type::Triangles) {
                DrawBatch m;
                m.type = c.type;
                m.alphaThreshold = c.alphaThreshold;
                m.inverted = c.inverted;
                m.firstIndex = uint32_t(m_indices.size());
                m_batches.push_back(m);
            }
        }
    }
    // Close regions the queue left open.
    while (!applied.empty()) {
        applied.pop_back();
        DrawBatch m;
        m.type = DrawCommand::Type::StencilEnd;
        m.firstIndex = uint32_t(m_indices.size());
        m_batches.push_back(m);
    }
}

size_t DrawList::drawCallCount() const {
    size_t n = 0;
    for (const auto& b : m_batches)
        if (b.type == DrawCommand::Type::Triangles) ++n;
    return n;
}

}  // namespace engine
