/*
 * Parses geometry text with a cursor that moves forward only and consumes one brace, comma or
 * number at a time. The strict parsers chain these steps, require the end of the text, and assign
 * their result last. The lenient functions build on them and fall back to a default value.
 */
#include "engine/io/GeometryStrings.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace engine {

namespace {

// A tiny cursor over the text; every step skips blanks first.
struct Cursor {
    const char* p;
    const char* end;

    void skipBlanks() {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
    }
    // On a mismatch the cursor stays at the unexpected character, though the blanks before it are
    // consumed.
    bool take(char c) {
        skipBlanks();
        if (p < end && *p == c) {
            ++p;
            return true;
        }
        return false;
    }
    bool number(float& out) {
        skipBlanks();
        // Copy the number's characters so strtod never reads past the text.
        const char* start = p;
        // Gathers characters loosely and leaves the grammar to strtod: "1-2" is collected whole,
        // strtod stops at the "-", and the stop check below rejects it.
        while (p < end && (std::isdigit(static_cast<unsigned char>(*p)) || *p == '+' || *p == '-' ||
                           *p == '.' || *p == 'e' || *p == 'E'))
            ++p;
        if (p == start) return false;
        std::string digits(start, p);
        char* stop = nullptr;
        double v = std::strtod(digits.c_str(), &stop);
        if (stop != digits.c_str() + digits.size() || !std::isfinite(v)) return false;
        // Keeps the value just under the largest float, so the narrowing below cannot overflow.
        if (std::fabs(v) > 3.4e38) return false;
        out = static_cast<float>(v);
        return true;
    }
    bool pair(float& a, float& b) { return take('{') && number(a) && take(',') && number(b) && take('}'); }
    bool atEnd() {
        skipBlanks();
        return p == end;
    }
};

}  // namespace

bool parsePoint(const std::string& text, Vec2& out) {
    Cursor c{text.data(), text.data() + text.size()};
    float x, y;
    // The end check rejects trailing text such as "{1,2}x"; trailing blanks pass.
    if (!c.pair(x, y) || !c.atEnd()) return false;
    out = Vec2(x, y);
    return true;
}

bool parseRect(const std::string& text, Rect& out) {
    Cursor c{text.data(), text.data() + text.size()};
    float x, y, w, h;
    if (!c.take('{') || !c.pair(x, y) || !c.take(',') || !c.pair(w, h) || !c.take('}') || !c.atEnd())
        return false;
    out = Rect(x, y, w, h);
    return true;
}

Vec2 pointFromString(const std::string& text) {
    Vec2 v;
    // The result can be ignored because a failed parse leaves v at its default.
    parsePoint(text, v);
    return v;
}

Size sizeFromString(const std::string& text) {
    Vec2 v;
    if (!parsePoint(text, v)) return Size();
    return Size(v.x, v.y);
}

Rect rectFromString(const std::string& text) {
    Rect r;
    parseRect(text, r);
    return r;
}

}  // namespace engine
