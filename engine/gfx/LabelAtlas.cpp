/*
 * Lays out a string as a row of equal cells cut from one picture, one quad for each byte the map
 * covers. init stores the cell size and map, then setString derives the content size from them, so
 * the cell size must be set first. Drawing goes through the static appendCells, which takes all
 * its input as arguments and so also serves nodes of other classes.
 */
#include "engine/gfx/LabelAtlas.h"

#include "engine/gfx/TextureCache.h"

namespace engine {

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                               int itemHeight, int startCharMap) {
    return createAutoreleased<LabelAtlas>(text, charMapFile, itemWidth, itemHeight, startCharMap);
}

bool LabelAtlas::init(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                      int startCharMap) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Negative cell sizes become 0, which gives a zero content size in that direction and makes
    // appendCells draw nothing.
    m_itemWidth = itemWidth > 0 ? itemWidth : 0;
    m_itemHeight = itemHeight > 0 ? itemHeight : 0;
    m_startChar = startCharMap;
    m_texture = TextureCache::getInstance()->addImage(charMapFile);  // reports a missing map
    setString(text);
    return true;
}

void LabelAtlas::setString(const std::string& text) {
    m_text = text;
    setContentSize(Size(float(m_itemWidth) * float(text.size()), float(m_itemHeight)));
}

void LabelAtlas::appendCells(RenderQueue& queue, const AffineTransform& t, Texture2D* map, const std::string& text,
                             int itemWidth, int itemHeight, int startCharMap, const Color4B& color, float globalZ) {
    // Rejecting cell sizes of 0 here also protects the divisions below.
    if (!map || itemWidth <= 0 || itemHeight <= 0 || color.a == 0) return;
    const int texW = map->getPixelsWide(), texH = map->getPixelsHigh();
    // Whole cells only: a map 100 pixels wide with 16-pixel cells has 6 columns, and the last 4
    // pixels are unused.
    const int columns = texW / itemWidth, rows = texH / itemHeight;
    if (columns <= 0 || rows <= 0) return;
    for (size_t i = 0; i < text.size(); ++i) {
        // Without the unsigned cast, bytes above 127 would turn negative where char is signed.
        // With '.' (46) as first character, '5' (53) is cell 7, which in 6 columns is column 1 of
        // row 1.
        const int cell = int(static_cast<unsigned char>(text[i])) - startCharMap;
        if (cell < 0 || cell >= columns * rows) continue;
        const float cx = float(cell % columns * itemWidth), cy = float(cell / columns * itemHeight);
        const float u0 = cx / texW, u1 = (cx + itemWidth) / texW;
        const float vTop = cy / texH, vBottom = (cy + itemHeight) / texH;
        // The position comes from the index in the text, so a skipped byte still takes up its
        // width.
        const float x0 = float(i) * itemWidth, x1 = x0 + itemWidth;
        const Vec2 pos[4] = {t.apply(Vec2(x0, 0)), t.apply(Vec2(x1, 0)), t.apply(Vec2(x0, float(itemHeight))),
                             t.apply(Vec2(x1, float(itemHeight)))};
        const Vec2 uv[4] = {Vec2(u0, vBottom), Vec2(u1, vBottom), Vec2(u0, vTop), Vec2(u1, vTop)};
        queue.addQuad(map, ShaderKind::Textured, BlendFunc::normal(), globalZ, pos, uv, color);
    }
}

void LabelAtlas::draw(RenderQueue& queue, const AffineTransform& t) {
    appendCells(queue, t, m_texture.get(), m_text, m_itemWidth, m_itemHeight, m_startChar,
                Color4B(m_displayedColor, m_displayedOpacity), m_globalZOrder);
}

std::string LabelAtlas::describe() const { return Node::describe() + " text=\"" + m_text + "\""; }

}  // namespace engine
