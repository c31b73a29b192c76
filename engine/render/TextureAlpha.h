// TextureAlpha: where a texture's pictures are fully clear (alpha 0) and where fully opaque
// (alpha 255), in blocks of 8 by 8 texels, for the renderer's overdraw cuts. A block counts
// as clear or opaque only when its texels and the ring of texels around it are, so that a
// linearly filtered sample anywhere in the block cannot reach a texel of another kind.
// Blocks are classified on first use; a texture's pixels never change once made, so the
// answers hold until the texture goes (forget()).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class Texture2D;

class TextureAlpha {
public:
    enum class Kind : uint8_t { Mixed, Clear, Opaque };
    static constexpr int kBlock = 8;

    /// What the texels of `texture` under texture coordinates [u0, u1] x [v0, v1] ((0, 0)
    /// the top-left corner, 1 the far edge) are: Clear or Opaque only when every block they
    /// touch is. A texture without CPU pixels is Mixed unless its map was prepared.
    Kind classify(const Texture2D* texture, float u0, float v0, float u1, float v1);
    /// Classifies every block of `texture` now (ahead of the frames that will ask).
    void prepare(const Texture2D* texture);
    bool isPrepared(const Texture2D* texture) const;
    void forget(const Texture2D* texture);

private:
    struct Map {
        int width = 0, height = 0;  // texels
        int columns = 0, rows = 0;  // blocks
        std::vector<uint8_t> blocks;  // 0: not yet classified, else 1 + Kind
        bool complete = false;        // every block classified
    };
    Map* mapOf(const Texture2D* texture);
    Kind block(const Texture2D* texture, Map& map, int bx, int by);
    std::unordered_map<const Texture2D*, Map> m_maps;
};

}  // namespace engine
