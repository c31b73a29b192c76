/*
 * Turns UTF-8 text into an RGBA picture, with FreeType drawing the glyphs and fontconfig finding
 * font files. render() works in passes: it builds a chain of fonts, maps each character to a glyph
 * and an advance, wraps the glyphs into lines, measures them, draws them into a coverage buffer
 * and finally colours that buffer. Opened faces and the fallback paths are kept in Impl and shared
 * by all calls. A face carries its pixel size and its last loaded glyph as state, so render() sets
 * the size and loads the glyphs anew each time.
 */
#include "engine/gfx/FontRenderer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/io/MissingResources.h"

namespace engine {

struct FontRenderer::Impl {
    FT_Library library = nullptr;
    std::unordered_map<std::string, FT_Face> faces;  // by file; null when it cannot be opened
    bool fallbacksResolved = false;
    std::string cjkFallback;
    std::string latinFallback;

    // Failures are cached as null too, so a font that cannot be opened is tried and warned about
    // once. The same file gives the same FT_Face pointer each time, which render() relies on to
    // drop duplicates. The cache owns the faces; callers must not free them.
    FT_Face face(const std::string& file) {
        if (file.empty() || !library) return nullptr;
        auto it = faces.find(file);
        if (it != faces.end()) return it->second;
        FT_Face f = nullptr;
        if (FT_New_Face(library, file.c_str(), 0, &f) != 0) {
            ENGINE_LOG_WARN("font", "cannot open font '%s'", file.c_str());
            f = nullptr;
        }
        faces[file] = f;
        return f;
    }

    // Returns the file of the closest font, or an empty string. Fontconfig answers with its best
    // substitute even when the wanted family is not installed, so requireCjk tests the found font
    // for a common Chinese character instead of relying on its name.
    static std::string match(const char* pattern, bool requireCjk) {
        FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
        if (!pat) return "";
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result;
        FcPattern* found = FcFontMatch(nullptr, pat, &result);
        std::string file;
        if (found) {
            FcChar8* path = nullptr;
            bool ok = true;
            if (requireCjk) {
                FcCharSet* cs = nullptr;
                ok = FcPatternGetCharSet(found, FC_CHARSET, 0, &cs) == FcResultMatch && cs &&
                     FcCharSetHasChar(cs, 0x4E2D);  // 中
            }
            // `path` points into `found`, so it is copied into `file` before the pattern is
            // destroyed.
            if (ok && FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch && path)
                file = reinterpret_cast<const char*>(path);
            FcPatternDestroy(found);
        }
        FcPatternDestroy(pat);
        return file;
    }

    void resolveFallbacks() {
        if (fallbacksResolved) return;
        // Set before the lookups, so that a search that finds nothing is not repeated for each
        // label.
        fallbacksResolved = true;
        cjkFallback = match("Droid Sans Fallback", true);
        if (cjkFallback.empty()) cjkFallback = match("sans-serif:lang=zh-cn", true);
        latinFallback = match("DejaVu Sans", false);
    }
};

FontRenderer& FontRenderer::getInstance() {
    static FontRenderer instance;
    return instance;
}

FontRenderer::FontRenderer() : m_impl(new Impl) {
    if (FT_Init_FreeType(&m_impl->library) != 0) {
        ENGINE_LOG_ERROR("font", "FreeType could not start");
        m_impl->library = nullptr;
    }
    FcInit();
}

FontRenderer::~FontRenderer() {
    // The faces belong to the library and must be released before it is.
    for (auto& kv : m_impl->faces)
        if (kv.second) FT_Done_Face(kv.second);
    if (m_impl->library) FT_Done_FreeType(m_impl->library);
    delete m_impl;
    FcFini();
}

// An empty family name asks for the default sans-serif. If nothing matches, the Latin fallback is
// used, then the CJK one; the result is still empty when all of these fail.
std::string FontRenderer::resolveSystemFont(const std::string& familyName) {
    std::string file = Impl::match(familyName.empty() ? "sans-serif" : familyName.c_str(), false);
    if (file.empty()) {
        m_impl->resolveFallbacks();
        file = m_impl->latinFallback.empty() ? m_impl->cjkFallback : m_impl->latinFallback;
    }
    return file;
}

const std::string& FontRenderer::fallbackFontFile() {
    m_impl->resolveFallbacks();
    return m_impl->cjkFallback;
}

namespace {

struct Glyph {
    FT_Face face;
    FT_UInt index;
    int advance;
    char32_t cp;
};

bool isBreakable(char32_t cp) { return cp >= 0x2E80; }  // CJK and beyond: a line may break anywhere

std::string fileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// A character none of the fonts has joins the missing-resource list once per character and
// label font, as "U+0378@jianti.ttf", logged with the text and the fonts searched.
void reportMissingGlyph(char32_t cp, const std::vector<std::string>& files, const std::string& text) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
    std::string searched;
    for (const std::string& f : files) searched += (searched.empty() ? "" : ", ") + fileName(f);
    const bool printable = cp > 0x20 && !(cp >= 0x7F && cp < 0xA0);
    std::string shown = text.size() > 60 ? text.substr(0, 60) + "..." : text;
    reportMissingResource("glyph", code + ("@" + fileName(files.front())), "label \"" + shown + "\"",
                          "no font has " + (printable ? "'" + codepointToUtf8(cp) + "' " : std::string()) + "(" +
                              searched + ")");
}

}  // namespace

RefPtr<Image> FontRenderer::render(const std::string& text, const TextStyle& style) {
    Impl& im = *m_impl;
    im.resolveFallbacks();
    // The label's font, then the CJK and the Latin fallbacks, each character from the first
    // that has it; all at one pixel size on the label font's baseline.
    std::vector<FT_Face> chain;
    std::vector<std::string> chainFiles;
    const std::string* const files[] = {&style.fontFile, &im.cjkFallback, &im.latinFallback};
    // A label font that is also a fallback gives the same face pointer and is added once. If the
    // label's own font cannot be opened, the first fallback that opens becomes the primary font.
    for (const std::string* f : files)
        if (FT_Face face = im.face(*f); face && std::find(chain.begin(), chain.end(), face) == chain.end()) {
            chain.push_back(face);
            chainFiles.push_back(*f);
        }
    if (chain.empty()) return nullptr;
    FT_Face primary = chain.front();

    // A size that is not finite becomes 12, since clamping cannot repair NaN and lround needs a
    // finite value.
    const float size = std::isfinite(style.fontSize) ? clampValue(style.fontSize, 1.f, 1024.f) : 12.f;
    const unsigned px = static_cast<unsigned>(std::lround(size));
    // Dimensions beyond the largest picture are treated as that large.
    const float dimW =
        std::isfinite(style.dimensions.width) ? clampValue(style.dimensions.width, 0.f, float(kMaxSide)) : 0.f;
    const float dimH =
        std::isfinite(style.dimensions.height) ? clampValue(style.dimensions.height, 0.f, float(kMaxSide)) : 0.f;
    // Faces are shared between labels, so the size left by an earlier call has to be replaced
    // before any glyph is measured.
    for (FT_Face f : chain) FT_Set_Pixel_Sizes(f, 0, px);

    // Shape: code points to glyphs with advances.
    std::vector<std::vector<Glyph>> paragraphs(1);
    // Each newline opens a paragraph, even an empty one: "a\n" gives two and so takes up two lines
    // of height.
    for (char32_t cp : utf8ToCodepoints(text)) {
        if (cp == U'\n') {
            paragraphs.emplace_back();
            continue;
        }
        if (cp == U'\r') continue;
        FT_Face use = primary;
        FT_UInt index = 0;
        for (FT_Face f : chain)
            if ((index = FT_Get_Char_Index(f, cp)) != 0) { use = f; break; }
        if (index == 0) reportMissingGlyph(cp, chainFiles, text);  // drawn as the label font's box
        int advance = 0;
        // FreeType gives advances in 1/64 pixel, so 640 >> 6 is 10 pixels. A glyph that fails to
        // load keeps advance 0 and takes no room.
        if (FT_Load_Glyph(use, index, FT_LOAD_DEFAULT) == 0) advance = static_cast<int>(use->glyph->advance.x >> 6);
        paragraphs.back().push_back(Glyph{use, index, advance, cp});
    }

    // Lines: wrap at spaces (or anywhere within CJK runs / over-long words) when a width is set.
    const int maxWidth = dimW > 0 ? static_cast<int>(dimW) : 0;
    std::vector<std::vector<Glyph>> lines;
    for (auto& para : paragraphs) {
        if (maxWidth <= 0) {
            lines.push_back(std::move(para));
            continue;
        }
        std::vector<Glyph> line;
        int width = 0;
        size_t lastBreak = 0;  // index in `line` after the last space, 0 = none
        for (const Glyph& g : para) {
            // With a width of 50 and advances of 10, "ab cde" overflows at 'e'. lastBreak is 3, so
            // "cd" moves to the next line, the first is trimmed to "ab", and 'e' follows "cd".
            // With no earlier break, or when the new character is breakable itself, the line ends
            // right before it. A space never starts a new line; it may run past the edge. The
            // check for an empty line lets a glyph wider than the limit stand alone.
            if (!line.empty() && width + g.advance > maxWidth && g.cp != U' ') {
                std::vector<Glyph> rest;
                if (lastBreak > 0 && lastBreak < line.size() && !isBreakable(g.cp)) {
                    rest.assign(line.begin() + lastBreak, line.end());
                    line.resize(lastBreak);
                }
                while (!line.empty() && line.back().cp == U' ') line.pop_back();
                lines.push_back(std::move(line));
                line = std::move(rest);
                width = 0;
                for (const Glyph& r : line) width += r.advance;
                // The carried glyphs all came after the last break, so they hold no break of their
                // own.
                lastBreak = 0;
            }
            line.push_back(g);
            width += g.advance;
            if (g.cp == U' ' || isBreakable(g.cp)) lastBreak = line.size();
        }
        lines.push_back(std::move(line));
    }

    // Metrics come from the primary font alone, which keeps the line spacing even when a line uses
    // fallback glyphs.
    const int ascender = static_cast<int>(primary->size->metrics.ascender >> 6);
    const int lineHeight = std::max(1, static_cast<int>(primary->size->metrics.height >> 6));
    int textWidth = 0;
    std::vector<int> widths;
    for (auto& l : lines) {
        int w = 0;
        for (auto& g : l) w += g.advance;
        widths.push_back(w);
        textWidth = std::max(textWidth, w);
    }
    const int textHeight = lineHeight * static_cast<int>(lines.size());
    // Empty text gives a blank picture only when both dimensions are set.
    if (text.empty() && (dimW <= 0.f || dimH <= 0.f)) return nullptr;

    // A set dimension wins over the measured text, which is then cut at the edges. It is rounded
    // up here but down for wrapping: 100.5 wraps at 100 in a picture 101 wide. The clamp to at
    // least 1 covers text with no width, such as a lone newline.
    int W = dimW > 0 ? static_cast<int>(std::ceil(dimW)) : textWidth;
    int H = dimH > 0 ? static_cast<int>(std::ceil(dimH)) : textHeight;
    W = clampValue(W, 1, kMaxSide);
    H = clampValue(H, 1, kMaxSide);

    std::vector<unsigned char> alpha(static_cast<size_t>(W) * H, 0);
    int top = 0;
    // `top` goes negative when the text is taller than the picture; the row check below then skips
    // what lies outside.
    if (style.vAlign == TextVAlignment::CENTER) top = (H - textHeight) / 2;
    else if (style.vAlign == TextVAlignment::BOTTOM) top = H - textHeight;

    for (size_t li = 0; li < lines.size(); ++li) {
        int pen = 0;
        if (style.hAlign == TextHAlignment::CENTER) pen = (W - widths[li]) / 2;
        else if (style.hAlign == TextHAlignment::RIGHT) pen = W - widths[li];
        const int baseline = top + static_cast<int>(li) * lineHeight + ascender;
        for (const Glyph& g : lines[li]) {
            // A face's slot holds one glyph at a time, so the glyph measured earlier has to be
            // loaded again, this time with its bitmap.
            if (FT_Load_Glyph(g.face, g.index, FT_LOAD_RENDER) == 0) {
                const FT_GlyphSlot slot = g.face->glyph;
                const FT_Bitmap& bm = slot->bitmap;
                // bitmap_top counts upwards from the baseline while picture rows count downwards,
                // hence the subtraction.
                const int x0 = pen + slot->bitmap_left, y0 = baseline - slot->bitmap_top;
                for (unsigned row = 0; row < bm.rows; ++row) {
                    const int y = y0 + static_cast<int>(row);
                    if (y < 0 || y >= H) continue;
                    const unsigned char* src = bm.buffer + static_cast<long>(row) * bm.pitch;
                    for (unsigned col = 0; col < bm.width; ++col) {
                        const int x = x0 + static_cast<int>(col);
                        if (x < 0 || x >= W) continue;
                        // Monochrome bitmaps pack 8 pixels in a byte, highest bit first: column 10
                        // is bit 5 of byte 1. Set bits become 255 to match the grey coverage
                        // values.
                        unsigned char v = bm.pixel_mode == FT_PIXEL_MODE_MONO
                                              ? ((src[col >> 3] >> (7 - (col & 7))) & 1) * 255
                                              : src[col];
                        unsigned char& dst = alpha[static_cast<size_t>(y) * W + x];
                        // Taking the maximum keeps the empty part of one glyph's box from erasing
                        // a neighbour it overlaps.
                        dst = std::max(dst, v);
                    }
                }
            }
            pen += g.advance;
        }
    }

    // The colour is the same in every pixel and is not multiplied by alpha; only alpha carries the
    // shape. Coverage 128 with a colour alpha of 128 gives 128 * 128 / 255 = 64.
    std::vector<unsigned char> rgba(alpha.size() * 4);
    for (size_t i = 0; i < alpha.size(); ++i) {
        rgba[i * 4 + 0] = style.color.r;
        rgba[i * 4 + 1] = style.color.g;
        rgba[i * 4 + 2] = style.color.b;
        rgba[i * 4 + 3] = static_cast<unsigned char>(alpha[i] * style.color.a / 255);
    }
    RefPtr<Image> image(new Image());
    image->release();  // RefPtr holds the only reference
    if (!image->initWithRawData(rgba.data(), W, H)) return nullptr;
    return image;
}

}  // namespace engine
