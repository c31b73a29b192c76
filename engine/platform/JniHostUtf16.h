// UTF-8 <-> UTF-16 conversion for strings that cross into Java. JNI's own "UTF" calls use
// modified UTF-8, which differs from real UTF-8 for characters outside the Basic
// Multilingual Plane and is undefined for invalid bytes; converting to UTF-16 and using
// NewString / GetStringChars avoids both.
#pragma once

#include <string>

namespace engine {

/// Decodes UTF-8; every invalid or truncated sequence, overlong form, surrogate code point
/// or value past U+10FFFF becomes one U+FFFD. Never fails.
std::u16string utf8ToUtf16(const std::string& utf8);
/// Encodes UTF-16; an unpaired surrogate becomes U+FFFD. Never fails.
std::string utf16ToUtf8(const char16_t* data, size_t length);
inline std::string utf16ToUtf8(const std::u16string& s) { return utf16ToUtf8(s.data(), s.size()); }

}  // namespace engine
