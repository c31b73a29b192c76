/*
 * Builds a frame's batch list in two passes. The first cuts the commands into units, each a lone
 * triangle command or a whole clipping region, and sorts the units if their keys differ. The
 * second walks them in that order, copies their indices into one new list and emits triangle
 * batches and stencil markers, dropping or adding markers to keep the levels balanced.
 */
#include "engine/render/DrawList.h"

#include <algorithm>

namespace engine {

namespace {
// Marker batches never match, so triangles on either side of a marker are not merged across a
// change of clipping.
bool sameState(const DrawBatch& b, const DrawCommand& c) {
    return b.type == DrawCommand::Type::Triangles && b.shader == c.shader && b.blend == c.blend &&
           b.texture == c.texture;
}
}  // namespace

void DrawList::build(const RenderQueue& queue) {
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
                // Any difference between neighbours asks for a sort; a frame with a single z skips
                // it.
                if (!m_units.empty() && m_units.back().key != c.globalZ) needsSort = true;
                // Begin z=1, triangles z=5, End, triangles z=0 gives units [0,3) with key 1 and
                // [3,4) with key 0. After sorting the lone triangles come first, and the inner z=5
                // plays no part.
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
                    // An empty command must not open a batch of zero indices.
                    if (c.indexCount == 0 || c.firstIndex + c.indexCount > source.size()) break;
                    if (m_batches.empty() || !sameState(m_batches.back(), c)) {
                        DrawBatch b;
                        b.shader = c.shader;
                        b.blend = c.blend;
                        b.texture = c.texture;
                        b.firstIndex = uint32_t(m_indices.size());
                        m_batches.push_back(b);
                    }
                    // Only the last batch ever grows, so the indices of a batch stay one
                    // contiguous range.
                    m_indices.insert(m_indices.end(), source.begin() + c.firstIndex,
                                     source.begin() + c.firstIndex + c.indexCount);
                    m_batches.back().indexCount += c.indexCount;
                    break;
                }
                case DrawCommand::Type::StencilBegin:
                    applied.push_back(false);
                    break;
                case DrawCommand::Type::StencilApply:
                    // This continue moves to the next command and so skips the marker emission
                    // below the switch; an Apply counts once per open level.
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
