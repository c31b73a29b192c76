/*
 * Creates labels and keeps their texture and content size in step with text and style. The
 * factories fill in the fields and call updateContent, and the setters store a new value and call
 * it again. For font labels it renders the text into a new texture, which draw queues as one quad;
 * for character maps the texture is the loaded map, only the size is recomputed, and draw leaves
 * the cells to LabelAtlas.
 */
#include "engine/gfx/Label.h"

#include "engine/gfx/LabelAtlas.h"
#include "engine/gfx/TextureCache.h"
#include "engine/io/FileUtils.h"
#include "engine/io/MissingResources.h"

namespace engine {

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

// Fills the fields directly instead of through the setters, so the text is rendered once, at the
// end.
Label* Label::make(const std::string& text, const std::string& fontFile, float size, const Size& dimensions,
                   TextHAlignment h, TextVAlignment v) {
    Label* label = createAutoreleased<Label>();
    if (!label) return nullptr;
    label->m_text = text;
    label->m_style.fontFile = fontFile;
    label->m_style.fontSize = size;
    // Negative sides become 0, the value for "no limit": (-5, 40) is stored as (0, 40).
    label->m_style.dimensions =
        Size(dimensions.width > 0 ? dimensions.width : 0, dimensions.height > 0 ? dimensions.height : 0);
    label->m_style.hAlign = h;
    label->m_style.vAlign = v;
    label->updateContent();
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    return make(text, fontFileFor(fontName), fontSize, dimensions, h, v);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    std::string full = FileUtils::getInstance().fullPathForFilename(fontFilePath);
    // make still gets the empty path, and updateContent then puts the default system font in its
    // place.
    if (full.empty()) reportMissingResource("font", fontFilePath, "Label");
    return make(text, full, fontSize, dimensions, h, v);
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    Label* label = createAutoreleased<Label>();
    if (!label) return nullptr;
    // Must be set before updateContent, which would otherwise render the text with a font and
    // replace the map texture.
    label->m_charMap = true;
    label->m_itemWidth = itemWidth > 0 ? itemWidth : 0;
    label->m_itemHeight = itemHeight > 0 ? itemHeight : 0;
    label->m_startChar = startCharMap;
    label->m_texture = TextureCache::getInstance()->addImage(charMapFile);  // reports a missing map
    label->updateContent();
    return label;
}

std::string Label::fontFileFor(const std::string& fontName) {
    // A name that is a font file in the resources is used as it is; anything else is a family.
    std::string file;
    // The match is exact, so "Title.OTF" is treated as a family name. A font file that is not
    // found also falls through to the family lookup.
    const std::string ext = fontName.size() > 4 ? fontName.substr(fontName.size() - 4) : "";
    if (ext == ".ttf" || ext == ".otf" || ext == ".ttc" || ext == ".TTF")
        file = FileUtils::getInstance().fullPathForFilename(fontName);
    if (file.empty()) file = FontRenderer::getInstance().resolveSystemFont(fontName);
    return file;
}

// Renders again even when the name is unchanged, unlike the other setters.
void Label::setSystemFontName(const std::string& fontName) {
    if (m_charMap) return;
    m_style.fontFile = fontFileFor(fontName);
    updateContent();
}

void Label::setString(const std::string& text) {
    // The same text is rendered again if there is no texture, which gives a failed render another
    // try.
    if (text == m_text && (m_texture || m_charMap)) return;
    m_text = text;
    updateContent();
}

// The colour is part of the rendered pixels, so a change needs a new texture. Character maps store
// it, but draw does not use it for them.
void Label::setTextColor(const Color4B& color) {
    if (color == m_style.color) return;
    m_style.color = color;
    updateContent();
}

void Label::setSystemFontSize(float size) {
    if (size == m_style.fontSize) return;
    m_style.fontSize = size;
    updateContent();
}

void Label::setDimensions(float width, float height) {
    // Clamped before the comparison, so (-1, 0) on a label without dimensions changes nothing.
    Size d(width > 0 ? width : 0, height > 0 ? height : 0);
    if (d == m_style.dimensions) return;
    m_style.dimensions = d;
    updateContent();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (h == m_style.hAlign && v == m_style.vAlign) return;
    m_style.hAlign = h;
    m_style.vAlign = v;
    updateContent();
}

void Label::updateContent() {
    if (m_charMap) {
        // The width counts bytes, not characters: "12:30" with 10 x 16 cells gives 50 x 16, and a
        // two-byte UTF-8 character adds 20.
        setContentSize(Size(float(m_itemWidth) * float(m_text.size()), float(m_itemHeight)));
        return;
    }
    // The default is stored in the style, so later updates skip the lookup and getFontFile returns
    // the real file.
    if (m_style.fontFile.empty()) m_style.fontFile = FontRenderer::getInstance().resolveSystemFont("");
    RefPtr<Image> image = FontRenderer::getInstance().render(m_text, m_style);
    m_texture = image ? Texture2D::createWithImage(image.get()) : nullptr;
    // A new GL context gets the same picture by rendering the same text again.
    if (m_texture)
        m_texture->setPixelSource([text = m_text, style = m_style] { return FontRenderer::getInstance().render(text, style); });
    // Without a texture the label keeps the requested dimensions as its size.
    setContentSize(m_texture ? m_texture->getContentSize() : m_style.dimensions);
}

void Label::draw(RenderQueue& queue, const AffineTransform& t) {
    const Color4B color(m_displayedColor, m_displayedOpacity);
    if (m_charMap) {
        LabelAtlas::appendCells(queue, t, m_texture.get(), m_text, m_itemWidth, m_itemHeight, m_startChar, color,
                                m_globalZOrder);
        return;
    }
    if (!m_texture || color.a == 0) return;
    const float w = m_contentSize.width, h = m_contentSize.height;
    const Vec2 pos[4] = {t.apply(Vec2(0, 0)), t.apply(Vec2(w, 0)), t.apply(Vec2(0, h)), t.apply(Vec2(w, h))};
    // Listed in the same corner order as pos. y = 0 takes v = 1 and y = h takes v = 0, because the
    // picture's rows run from top to bottom.
    const Vec2 uv[4] = {Vec2(0, 1), Vec2(1, 1), Vec2(0, 0), Vec2(1, 0)};
    queue.addQuad(m_texture.get(), ShaderKind::Textured, BlendFunc::normal(), m_globalZOrder, pos, uv, color);
}

std::string Label::describe() const { return Node::describe() + " text=\"" + m_text + "\""; }

}  // namespace engine
