/*
 * Converts text between UTF-8 and UTF-16, one forward pass each way. Code points are written by
 * the append overload for the target encoding, except ASCII bytes, which are copied directly.
 * Malformed input never stops a pass, and no state is kept between calls.
 */
#include "engine/platform/JniHostUtf16.h"

#include "engine/base/Utf8.h"

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void append(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // Surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D give 0xD83D and lower ten
        // bits 0x200 give 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

void append(std::string& out, char32_t cp) { out += codepointToUtf8(cp); }

}  // namespace

std::u16string utf8ToUtf16(const std::string& utf8) {
    std::u16string out;
    // Enough for any input, since no sequence yields more UTF-16 units than it has bytes.
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        unsigned char b = s[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        // Lead byte: sequence length and the smallest value it may encode (no overlongs).
        size_t len;
        char32_t cp, min;
        if (b >= 0xC2 && b <= 0xDF) { len = 2; cp = b & 0x1F; min = 0x80; }
        else if (b >= 0xE0 && b <= 0xEF) { len = 3; cp = b & 0x0F; min = 0x800; }
        else if (b >= 0xF0 && b <= 0xF4) { len = 4; cp = b & 0x07; min = 0x10000; }
        else { append(out, kReplacement); ++i; continue; }
        size_t k = 1;
        for (; k < len && i + k < n && (s[i + k] & 0xC0) == 0x80; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        if (k < len) {
            // Truncated: replace what was read so far, resume at the byte that broke it.
            append(out, kReplacement);
            // k is at least 1, so the loop always advances: E2 82 41 gives one U+FFFD, then 'A'.
            i += k;
            continue;
        }
        // Well-formed bytes can still encode a forbidden value: E0 80 80 is an overlong 0, ED A0
        // 80 is the surrogate D800.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) append(out, kReplacement);
        else append(out, cp);
        i += len;
    }
    return out;
}

std::string utf16ToUtf8(const char16_t* data, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char32_t u = data[i];
        // The bound is tested before data[i + 1] is read, so a high surrogate at the end counts as
        // unpaired.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < length && data[i + 1] >= 0xDC00 && data[i + 1] <= 0xDFFF) {
            append(out, 0x10000 + ((u - 0xD800) << 10) + (data[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            append(out, kReplacement);
        } else {
            append(out, u);
        }
    }
    return out;
}

}  // namespace engine
