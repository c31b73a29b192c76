// Label: a line or block of text. System-font and TrueType labels render their text with
// FreeType (engine/gfx/FontRenderer.h) into a texture drawn as one quad; character-map
// labels draw cells of a picture (as LabelAtlas does). Anchor (0.5, 0.5). The text colour
// is baked into the rendered text; the node's colour and opacity tint it on top.
// A font file that cannot be found is reported once and the default system font is used.
#pragma once

#include <string>

#include "engine/core/Node.h"
#include "engine/core/RenderQueue.h"
#include "engine/gfx/FontRenderer.h"
#include "engine/gfx/Texture2D.h"

namespace engine {

class Label : public Node {
public:
    /// `fontName` is a family name resolved through fontconfig (falling back to an
    /// installed font, with CJK glyphs from the fallback font) or a font file that exists.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    /// `fontFilePath` is looked up through FileUtils.
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                    int startCharMap);

    bool init() override;

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return m_style.color; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return m_style.fontSize; }
    void setSystemFontName(const std::string& fontName);
    /// 0 width: no wrapping; 0 height: as high as the text.
    void setDimensions(float width, float height);
    void setDimensions(const Size& size) { setDimensions(size.width, size.height); }
    const Size& getDimensions() const { return m_style.dimensions; }
    void setAlignment(TextHAlignment h) { setAlignment(h, m_style.vAlign); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return m_style.hAlign; }
    TextVAlignment getVerticalAlignment() const { return m_style.vAlign; }

    bool isCharMap() const { return m_charMap; }
    /// The font file in use ("" for character maps).
    const std::string& getFontFile() const { return m_style.fontFile; }
    /// The rendered text (system and TrueType labels) or the character map.
    Texture2D* getTexture() const { return m_texture.get(); }

    void draw(RenderQueue& queue, const AffineTransform& transform) override;
    const char* getClassName() const override { return "Label"; }
    std::string describe() const override;

    Label() = default;

private:
    static Label* make(const std::string& text, const std::string& fontFile, float size, const Size& dimensions,
                       TextHAlignment h, TextVAlignment v);
    static std::string fontFileFor(const std::string& fontName);
    void updateContent();

    std::string m_text;
    TextStyle m_style;
    RefPtr<Texture2D> m_texture;
    bool m_charMap = false;
    int m_itemWidth = 0, m_itemHeight = 0, m_startChar = 0;
};

}  // namespace engine
