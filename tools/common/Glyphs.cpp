/*
 * Asks FreeType for glyph indices to decide which of two font files can draw a character.
 * missingGlyphs passes each character of a text through faceFor, and noGlyphMessage words one
 * failure for a report. A face that did not open counts as having no glyphs, so check error()
 * before relying on a None.
 */
#include "tools/common/Glyphs.h"

#include <algorithm>
#include <cstdio>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/base/Utf8.h"

namespace tools {

const std::string& latinFontPath() {
    static const std::string p = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    return p;
}

const std::string& cjkFontPath() {
    static const std::string p = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
    return p;
}

const char* faceName(Face f) {
    switch (f) {
        case Face::Latin: return "DejaVu Sans Bold";
        case Face::Cjk: return "Droid Sans Fallback";
        case Face::None: break;
    }
    return "no face";
}

GlyphFaces::GlyphFaces() {
    if (FT_Init_FreeType(&m_library) != 0) {
        m_library = nullptr;
        m_error = "FreeType could not start";
        return;
    }
    // Same order as the Face enumerators, because face() uses the enumerator's value as the index.
    const std::string* paths[2] = {&latinFontPath(), &cjkFontPath()};
    for (int i = 0; i < 2; ++i) {
        // One failed font does not stop the loop, so the other face stays usable.
        if (FT_New_Face(m_library, paths[i]->c_str(), 0, &m_faces[i]) == 0) continue;
        m_faces[i] = nullptr;
        m_error += (m_error.empty() ? "cannot open " : ", ") + *paths[i];
    }
}

GlyphFaces::~GlyphFaces() {
    // Faces go first: FT_Done_FreeType also destroys the library's remaining faces, so a later
    // FT_Done_Face would touch freed memory.
    for (FT_Face f : m_faces)
        if (f) FT_Done_Face(f);
    if (m_library) FT_Done_FreeType(m_library);
}

Face GlyphFaces::faceFor(char32_t cp) const {
    for (Face f : {Face::Latin, Face::Cjk})
        if (FT_Face ft = face(f); ft && FT_Get_Char_Index(ft, cp) != 0) return f;
    return Face::None;
}

// None has the value 2, one past the end of m_faces, so it must not reach the index.
FT_FaceRec_* GlyphFaces::face(Face f) const { return f == Face::None ? nullptr : m_faces[static_cast<int>(f)]; }

std::string describeChar(char32_t cp) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
    // Space and control characters are shown by code alone: 0x20 gives "(U+0020)".
    const bool printable = cp > 0x20 && !(cp >= 0x7F && cp < 0xA0);
    return (printable ? "'" + engine::codepointToUtf8(cp) + "' (" : "(") + code + ")";
}

std::string noGlyphMessage(const std::string& text, char32_t cp) {
    return "text \"" + text + "\" has no glyph for " + describeChar(cp) + " in " + faceName(Face::Latin) + " or " +
           faceName(Face::Cjk);
}

std::vector<char32_t> missingGlyphs(const GlyphFaces& faces, const std::string& text) {
    std::vector<char32_t> out;
    for (char32_t cp : engine::utf8ToCodepoints(text))
        if (cp != U'|' && faces.faceFor(cp) == Face::None && std::find(out.begin(), out.end(), cp) == out.end())
            out.push_back(cp);
    return out;
}

}  // namespace tools
