// LabelAtlas: text drawn from a character map, a picture cut into cells of equal size that
// hold consecutive characters: left to right, then top to bottom, the first cell being
// `startCharMap`. With "." first, the map continues "/", "0", "1", ... in ASCII order.
// Characters outside the map leave a blank cell. Content size: cells × text length by the
// cell height; anchor (0.5, 0.5). A missing map picture is reported once and draws nothing.
#pragma once

#include <string>

#include "engine/core/Node.h"
#include "engine/core/RenderQueue.h"
#include "engine/gfx/Texture2D.h"

namespace engine {

class LabelAtlas : public Node {
public:
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                              int itemHeight, int startCharMap);
    using Node::init;
    bool init(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
              int startCharMap);

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    Texture2D* getTexture() const { return m_texture.get(); }

    void draw(RenderQueue& queue, const AffineTransform& transform) override;
    const char* getClassName() const override { return "LabelAtlas"; }
    std::string describe() const override;

    /// Appends one quad per drawable character of `text` laid out from the node-space origin.
    /// Shared with Label's character-map mode.
    static void appendCells(RenderQueue& queue, const AffineTransform& transform, Texture2D* map,
                            const std::string& text, int itemWidth, int itemHeight, int startCharMap,
                            const Color4B& color, float globalZ);

    LabelAtlas() = default;

private:
    std::string m_text;
    RefPtr<Texture2D> m_texture;
    int m_itemWidth = 0, m_itemHeight = 0, m_startChar = 0;
};

}  // namespace engine
