#include "engine/render/TextureAlpha.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Texture2D.h"

namespace engine {

TextureAlpha::Kind TextureAlpha::block(const Texture2D* texture, Map& map, int bx, int by) {
    uint8_t& known = map.blocks[size_t(by) * map.columns + bx];
    if (known) return Kind(known - 1);
    // The block and its ring of neighbouring texels, clamped to the texture (a sample past
    // the edge repeats the edge texel).
    const int x0 = std::max(bx * kBlock - 1, 0), x1 = std::min((bx + 1) * kBlock + 1, map.width);
    const int y0 = std::max(by * kBlock - 1, 0), y1 = std::min((by + 1) * kBlock + 1, map.height);
    const unsigned char* px = texture->getPixels();
    if (!px) return Kind::Mixed;  // let go before this block was read: nothing to tell by
    bool clear = true, opaque = true;
    for (int y = y0; y < y1 && (clear || opaque); ++y) {
        const unsigned char* row = px + (size_t(y) * map.width) * 4 + 3;
        for (int x = x0; x < x1; ++x) {
            const unsigned char a = row[size_t(x) * 4];
            clear = clear && a == 0;
            opaque = opaque && a == 255;
        }
    }
    const Kind kind = clear ? Kind::Clear : opaque ? Kind::Opaque : Kind::Mixed;
    known = uint8_t(1 + int(kind));
    return kind;
}

TextureAlpha::Map* TextureAlpha::mapOf(const Texture2D* texture) {
    if (!texture) return nullptr;
    auto it = m_maps.find(texture);
    // A complete map needs no pixels: the renderer lets a texture's CPU pixels go once it
    // has prepared its map.
    if (it != m_maps.end() && (it->second.complete || texture->getPixels())) return &it->second;
    if (!texture->getPixels()) return nullptr;
    if (it == m_maps.end()) {
        Map map;
        map.width = texture->getPixelsWide();
        map.height = texture->getPixelsHigh();
        if (map.width <= 0 || map.height <= 0) return nullptr;
        map.columns = (map.width + kBlock - 1) / kBlock;
        map.rows = (map.height + kBlock - 1) / kBlock;
        map.blocks.assign(size_t(map.columns) * map.rows, 0);
        it = m_maps.emplace(texture, std::move(map)).first;
    }
    return &it->second;
}

void TextureAlpha::prepare(const Texture2D* texture) {
    Map* map = mapOf(texture);
    if (!map || map->complete) return;
    for (int by = 0; by < map->rows; ++by)
        for (int bx = 0; bx < map->columns; ++bx) block(texture, *map, bx, by);
    map->complete = true;
}

bool TextureAlpha::isPrepared(const Texture2D* texture) const {
    auto it = m_maps.find(texture);
    return it != m_maps.end() && it->second.complete;
}

TextureAlpha::Kind TextureAlpha::classify(const Texture2D* texture, float u0, float v0, float u1, float v1) {
    Map* found = mapOf(texture);
    if (!found) return Kind::Mixed;
    Map& map = *found;
    if (u0 > u1) std::swap(u0, u1);
    if (v0 > v1) std::swap(v0, v1);
    // The texels whose centres a sample in the range can weigh: those within half a texel.
    const float fx0 = u0 * map.width - 0.5f, fx1 = u1 * map.width + 0.5f;
    const float fy0 = v0 * map.height - 0.5f, fy1 = v1 * map.height + 0.5f;
    const int tx0 = std::clamp(int(std::floor(fx0)), 0, map.width - 1);
    const int tx1 = std::clamp(int(std::ceil(fx1)), 0, map.width - 1);
    const int ty0 = std::clamp(int(std::floor(fy0)), 0, map.height - 1);
    const int ty1 = std::clamp(int(std::ceil(fy1)), 0, map.height - 1);
    Kind result = Kind::Mixed;
    bool first = true;
    for (int by = ty0 / kBlock; by <= ty1 / kBlock; ++by)
        for (int bx = tx0 / kBlock; bx <= tx1 / kBlock; ++bx) {
            const Kind k = block(texture, map, bx, by);
            if (k == Kind::Mixed) return Kind::Mixed;
            if (first) result = k, first = false;
            else if (k != result) return Kind::Mixed;
        }
    return result;
}

void TextureAlpha::forget(const Texture2D* texture) { m_maps.erase(texture); }

}  // namespace engine
