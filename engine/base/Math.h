// Plain value types of the 2D layer: points, sizes, rectangles and colours.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    // Exact comparison without tolerance: values that differ only by rounding are unequal.
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    constexpr float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // The z part of the 3D cross product. Its sign tells the side: (1, 0) cross (0, 1) is 1, and
    // swapping the two gives -1. Parallel vectors give 0.
    constexpr float cross(const Vec2& o) const { return x * o.y - y * o.x; }

    // Only declared here, because Vec2 is still incomplete inside its own body. The definitions
    // after the struct are inline, so every source file including this header shares one object.
    // The other types follow the same pattern.
    static const Vec2 ZERO;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
};
inline constexpr Vec2 Vec2::ZERO{0.f, 0.f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0.f, 0.f};

struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }
    // One side of zero or less is enough: 10 by 0 is empty.
    constexpr bool isEmpty() const { return width <= 0.f || height <= 0.f; }

    static const Size ZERO;
};
inline constexpr Size Size::ZERO{0.f, 0.f};

// The origin is the minimum corner, which holds only while width and height are not negative. With
// x 10 and width -5, getMaxX() is 5, below getMinX(), and no point is contained.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }
    constexpr bool containsPoint(const Vec2& p) const {
        // All four edges are inside, so a point on an edge shared by two rectangles belongs to
        // both.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    constexpr bool intersectsRect(const Rect& r) const {
        // Looks for a gap on either axis and negates the result. Touching counts as intersecting:
        // x ranges 0..10 and 10..15 meet, since 10 < 10 is false.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }

    static const Rect ZERO;
};
inline constexpr Rect Rect::ZERO{0.f, 0.f, 0.f, 0.f};

struct Color3B {
    // A default colour is white, not black; Color4B and Color4F also default to opaque white.
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }

    static const Color3B WHITE;
    static const Color3B BLACK;
    static const Color3B RED;
    static const Color3B GREEN;
    static const Color3B BLUE;
    static const Color3B YELLOW;
    static const Color3B GRAY;  ///< the standard grey tint (166, 166, 166)
};
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(const Color3B& c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }

    static const Color4B WHITE;
    static const Color4B BLACK;
};
inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};

struct Color4F {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Maps 0..255 to 0..1, so 51 becomes 0.2 and 255 exactly 1. Being explicit, it keeps byte
    // colours from turning into float colours unnoticed.
    constexpr explicit Color4F(const Color4B& c)
        : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
};

/// 2D affine transform, column-major: | a c tx |, | b d ty |.
struct AffineTransform {
    // The defaults form the identity, which identity() and the fallback in inverse() rely on when
    // they return {}.
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    constexpr Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// The bounding box of the rectangle (0, 0, size) once transformed.
    Rect boundsOf(const Size& size) const {
        // All four corners are needed because rotation or a negative scale can make any of them
        // the extreme one. A quarter turn (a 0, b 1, c -1, d 0) of a 4 by 2 size gives origin (-2,
        // 0) and size 2 by 4.
        const Vec2 corners[4] = {apply({0.f, 0.f}), apply({size.width, 0.f}), apply({0.f, size.height}),
                                 apply({size.width, size.height})};
        // Starts from a real corner rather than from zero, so a box moved away from the origin is
        // not stretched back to it.
        float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
        for (const Vec2& p : corners) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    /// this * other: apply other first, then this.
    constexpr AffineTransform concat(const AffineTransform& o) const {
        // Order matters. Scale 2 concat translate 5 gives tx 2 * 5 = 10, while translate 5 concat
        // scale 2 keeps tx 5. The values are listed as a, b, c, d, tx, ty.
        return {a * o.a + c * o.b,       b * o.a + d * o.b,       a * o.c + c * o.d,
                b * o.c + d * o.d,       a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    AffineTransform inverse() const {
        float det = a * d - b * c;
        // A transform that flattens the plane, such as a scale of 0 on one axis, has no inverse;
        // the identity is returned, and the caller gets no other sign of it.
        if (det == 0.f) return {};
        float id = 1.f / det;
        // The last two values undo the translation in the inverted axes. Scale 2 with tx 10 has
        // det 4, giving a 0.5 and tx -20 * 0.25 = -5, so x 1 maps to 12 and back to 1.
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }
    static constexpr AffineTransform identity() { return {}; }
};

// The factor is pi / 180, so 90 degrees gives about 1.5708; radiansToDegrees() multiplies by the
// reciprocal.
constexpr float degreesToRadians(float deg) { return deg * 0.01745329251994329577f; }
constexpr float radiansToDegrees(float rad) { return rad * 57.29577951308232f; }
// Expects lo <= hi; if they are swapped, a value below lo still returns lo, as that test comes
// first. All three arguments must have the same type for T to be deduced.
template <typename T>
constexpr T clampValue(T v, T lo, T hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace engine
