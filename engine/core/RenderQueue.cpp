/*
 * Collects geometry into one shared vertex list and one shared index list, with commands that mark
 * index ranges and the state to draw them in. Each added shape has its indices shifted to its
 * place in the shared vertices, then goes through appendCommand, which extends the last command
 * when it can. Stencil markers skip that path and so split the ranges on either side. Without a
 * clear(), new shapes land after the ones already queued.
 */
#include "engine/core/RenderQueue.h"

namespace engine {

namespace {
// Markers never match, so no merge crosses a clipping boundary. Comparing `quads` keeps a merged
// quad command made wholly of groups of 4 vertices and 6 indices.
bool sameState(const DrawCommand& a, const DrawCommand& b) {
    return a.type == DrawCommand::Type::Triangles && b.type == DrawCommand::Type::Triangles &&
           a.shader == b.shader && a.blend == b.blend && a.texture == b.texture && a.globalZ == b.globalZ &&
           a.alphaThreshold == b.alphaThreshold && a.quads == b.quads;
}
}  // namespace

void RenderQueue::clear() {
    m_commands.clear();
    m_vertices.clear();
    m_indices.clear();
}

void RenderQueue::appendCommand(const DrawCommand& cmd) {
    // Merge with the previous command when the state is the same and the indices follow on.
    if (!m_commands.empty()) {
        DrawCommand& last = m_commands.back();
        // Two like quads at indices 0 and 6 pass as 0 + 6 == 6 and become one command of 12
        // indices.
        if (sameState(last, cmd) && last.firstIndex + last.indexCount == cmd.firstIndex) {
            last.indexCount += cmd.indexCount;
            return;
        }
    }
    m_commands.push_back(cmd);
}

void RenderQueue::addQuad(Texture2D* texture, ShaderKind shader, const BlendFunc& blend, float globalZ,
                          const Vec2 pos[4], const Vec2 uv[4], const Color4B& color) {
    uint32_t base = static_cast<uint32_t>(m_vertices.size());
    for (int i = 0; i < 4; ++i)
        m_vertices.push_back(Vertex{pos[i].x, pos[i].y, uv[i].x, uv[i].y, color.r, color.g, color.b, color.a});
    uint32_t first = static_cast<uint32_t>(m_indices.size());
    // Both triangles share the edge 1-2 and wind the same way. With 4 vertices already queued,
    // base is 4 and the indices become 4, 5, 6, 6, 5, 7.
    const uint32_t quad[6] = {0, 1, 2, 2, 1, 3};
    for (uint32_t q : quad) m_indices.push_back(base + q);
    DrawCommand cmd;
    cmd.shader = shader;
    cmd.blend = blend;
    cmd.texture = texture;
    cmd.globalZ = globalZ;
    cmd.firstIndex = first;
    cmd.indexCount = 6;
    cmd.quads = true;
    appendCommand(cmd);
}

void RenderQueue::addTriangles(Texture2D* texture, ShaderKind shader, const BlendFunc& blend, float globalZ,
                               const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices) {
    // Returning before the insert keeps vertices that no index uses out of the queue.
    if (indices.empty()) return;
    uint32_t base = static_cast<uint32_t>(m_vertices.size());
    m_vertices.insert(m_vertices.end(), vertices.begin(), vertices.end());
    uint32_t first = static_cast<uint32_t>(m_indices.size());
    for (uint32_t i : indices) m_indices.push_back(base + i);
    DrawCommand cmd;
    cmd.shader = shader;
    cmd.blend = blend;
    cmd.texture = texture;
    cmd.globalZ = globalZ;
    cmd.firstIndex = first;
    cmd.indexCount = static_cast<uint32_t>(indices.size());
    appendCommand(cmd);
}

void RenderQueue::addMarker(DrawCommand::Type type, float alphaThreshold, bool inverted, float globalZ) {
    DrawCommand cmd;
    cmd.type = type;
    cmd.globalZ = globalZ;
    cmd.alphaThreshold = alphaThreshold;
    cmd.inverted = inverted;
    cmd.firstIndex = static_cast<uint32_t>(m_indices.size());
    m_commands.push_back(cmd);
}

size_t RenderQueue::batchCount() const {
    size_t n = 0;
    for (auto& c : m_commands)
        if (c.type == DrawCommand::Type::Triangles) ++n;
    return n;
}

}  // namespace engine
