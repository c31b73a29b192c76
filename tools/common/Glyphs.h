// The two faces the baked art's words are drawn with and the rule that picks one for each
// character, as a phone's text stack does: the Latin face (DejaVu Sans Bold) wherever it
// has the character (digits, Latin letters, ASCII punctuation, spaces, also inside Chinese
// text), the CJK face (Droid Sans Fallback) for the rest. A character that neither face has
// (glyph index 0 in both) cannot be drawn: the baker refuses to bake it and the checker
// reports it. A GlyphFaces object must stay on one thread (FreeType faces are not shared).
#pragma once

#include <string>
#include <vector>

struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace tools {

enum class Face { Latin, Cjk, None };

/// Paths of the font files of the two faces.
const std::string& latinFontPath();
const std::string& cjkFontPath();
/// "DejaVu Sans Bold" or "Droid Sans Fallback".
const char* faceName(Face f);

class GlyphFaces {
public:
    /// Opens both font files with a FreeType library of its own.
    GlyphFaces();
    ~GlyphFaces();
    GlyphFaces(const GlyphFaces&) = delete;
    GlyphFaces& operator=(const GlyphFaces&) = delete;

    /// "" when both faces opened, else the font files that could not be opened.
    const std::string& error() const { return m_error; }
    /// The face a character is drawn with; None when no face has it.
    Face faceFor(char32_t cp) const;
    /// The FreeType face (null for None or a face that did not open).
    FT_FaceRec_* face(Face f) const;

private:
    FT_LibraryRec_* m_library = nullptr;
    FT_FaceRec_* m_faces[2] = {nullptr, nullptr};
    std::string m_error;
};

/// The character and its code point, as a message names it: "'5' (U+0035)".
std::string describeChar(char32_t cp);
/// What the baker and the checker say of a character of `text` that no face has: "text
/// \"...\" has no glyph for '5' (U+0035) in DejaVu Sans Bold or Droid Sans Fallback".
std::string noGlyphMessage(const std::string& text, char32_t cp);

/// The characters of a baked text that no face has, each once, in the order they come;
/// '|' (the baker's line break) is not drawn and so never missing.
std::vector<char32_t> missingGlyphs(const GlyphFaces& faces, const std::string& text);

}  // namespace tools
