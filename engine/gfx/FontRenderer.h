// FontRenderer: turns UTF-8 text into a picture with FreeType. Fonts are font files or
// family names resolved through fontconfig; each character the chosen font lacks is taken
// from a fallback font with CJK glyphs (Droid Sans Fallback where installed), then from
// DejaVu Sans (so digits and Latin letters inside Chinese text in a CJK font come from the
// Latin font), all at one pixel size on the chosen font's baseline. A character that no
// font has is drawn as the chosen font's missing-glyph box and reported once per character
// and chosen font to the missing-resource list as "U+XXXX@<font file name>"
// (engine/io/MissingResources.h). Text is laid out in lines (explicit "\n", and word
// wrapping when a width is given), aligned inside the given dimensions. Main thread only.
#pragma once

#include <string>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/gfx/Image.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TextStyle {
    std::string fontFile;  ///< full path of a font file
    float fontSize = 12.f;  ///< pixels
    Size dimensions;        ///< 0 width: one line per "\n"; 0 height: as high as the text
    TextHAlignment hAlign = TextHAlignment::LEFT;
    TextVAlignment vAlign = TextVAlignment::TOP;
    Color4B color = Color4B::WHITE;
};

class FontRenderer {
public:
    static FontRenderer& getInstance();

    /// The font file fontconfig picks for a family name (its best match, so never "" while
    /// any font is installed).
    std::string resolveSystemFont(const std::string& familyName);
    /// The file of the CJK fallback font ("" when none is installed).
    const std::string& fallbackFontFile();

    /// Renders `text`: pixels of `style.color` whose alpha is the glyph coverage times the
    /// colour's alpha. Null for empty text without dimensions, or when no font can be opened.
    RefPtr<Image> render(const std::string& text, const TextStyle& style);

    /// Largest picture side produced; longer text is cut.
    static constexpr int kMaxSide = 4096;

    ~FontRenderer();

private:
    FontRenderer();
    struct Impl;
    Impl* m_impl;
};

}  // namespace engine
