#include "tools/common/Glyphs.h"

#include <algorithm>
#include <cstdio>

#include <ft2build.h>
#include FT_FREETYPE_H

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
    const std::string* paths[2] = {&latinFontPath(), &cjkFontPath()};
    for (int i = 0; i < 2; ++i) {
        if (FT_New_Face(m_library, paths[i]->c_str(), 0, &m_faces[i]) == 0) continue;
        m_faces[i] = nullptr;
        m_error += (m_error.empty() ? "cannot open " : ", ") + *paths[i];
    }
}

GlyphFaces::~GlyphFaces() {
    for (FT_Face f : m_faces)
        if (f) FT_Done_Face(f);
    if (m_library) FT_Done_FreeType(m_library);
}

Face GlyphFaces::faceFor(char32_t cp) const {
    for (Face f : {Face::Latin, Face::Cjk})
        if (FT_Face ft = face(f); ft && FT_Get_Char_Index(ft, cp) != 0) return f;
    return Face::None;
}

FT_FaceRec_* GlyphFaces::face(Face f) const { return f == Face::None ? nullptr : m_faces[static_cast<int>(f)]; }

std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = n != 0 && i + n <= s.size();
        for (size_t k = 1; ok && k < n; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            ok = (cc >> 6) == 0x2;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok || cp > 0x10FFFF) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += n;
    }
    return out;
}

std::string encodeUtf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    return out;
}

std::string describeChar(char32_t cp) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
    const bool printable = cp > 0x20 && !(cp >= 0x7F && cp < 0xA0);
    return (printable ? "'" + encodeUtf8(cp) + "' (" : "(") + code + ")";
}

std::vector<char32_t> missingGlyphs(const GlyphFaces& faces, const std::string& text) {
    std::vector<char32_t> out;
    for (char32_t cp : decodeUtf8(text))
        if (cp != U'|' && faces.faceFor(cp) == Face::None && std::find(out.begin(), out.end(), cp) == out.end())
            out.push_back(cp);
    return out;
}

}  // namespace tools
