// Points, sizes and rectangles written as text, the way property lists and sheet
// descriptions store them: "{x,y}", "{w,h}" and "{{x,y},{w,h}}". Spaces around numbers
// and braces are allowed; anything that does not parse yields zeros.
#pragma once

#include <string>

#include "engine/base/Math.h"

namespace engine {

/// "{12.5,-3}" -> (12.5, -3). Malformed text -> (0, 0).
Vec2 pointFromString(const std::string& text);
/// "{w,h}" -> Size. Malformed text -> (0, 0).
Size sizeFromString(const std::string& text);
/// "{{x,y},{w,h}}" -> Rect. Malformed text -> all zero.
Rect rectFromString(const std::string& text);

/// Strict forms: false (and `out` untouched) when the text is not exactly the shape.
bool parsePoint(const std::string& text, Vec2& out);
bool parseRect(const std::string& text, Rect& out);

}  // namespace engine
