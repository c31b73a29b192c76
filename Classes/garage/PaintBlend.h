// The car paint's overlay blend over whole RGBA pixels, in integer arithmetic and in
// vector registers where the CPU has them.
//
// With the paint channel c fixed, the blend of a channel value v is, exactly,
//   v < 128:   floor(2v x c / 255)
//   v >= 128:  c + floor((2v - 255) x (255 - c) / 255)
// (the second is 255 x (1 - 2(1 - v/255)(1 - c/255)) rewritten; the single and double
// precision steps of wexUISp::overlayBlend never carry its result across a whole number,
// which the paint tests check for every value and colour). Both are base + floor(u x k /
// 255) with u the byte v turned left by one bit (2v, or 2v - 255 when the top bit is set),
// k = c or 255 - c and base = 0 or c: one product of two bytes and one division by 255
// for every channel, the same in every lane of a vector.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/Math.h"

namespace paint_blend {

/// Blends red, green and blue of `count` pixels (4 bytes each, RGBA) at `pixels` with
/// `colour`; pixels whose alpha is 0 keep all four bytes, alpha is never changed.
using Kernel = void (*)(unsigned char* pixels, size_t count, const engine::Color3B& colour);

struct Variant {
    const char* name;
    Kernel run;
};

/// The variants of this build that the running CPU can use, fastest first; the last one
/// is the plain C++ loop, which every build has. All give the same bytes.
const std::vector<Variant>& variants();

/// The first of variants().
void recolour(unsigned char* pixels, size_t count, const engine::Color3B& colour);

}  // namespace paint_blend
