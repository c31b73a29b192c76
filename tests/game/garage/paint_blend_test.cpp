// The paint's loops, each one this CPU can run (the vector ones and the plain one): the
// same bytes as the blend's definition for every channel value with every paint value, in
// every channel, with whole registers and the pixels left after them; transparent pixels,
// alpha and the bytes past the last pixel untouched.
#include <gtest/gtest.h>

#include <vector>

#include "garage/PaintBlend.h"
#include "garage/wexUISp.h"

using namespace engine;

namespace {

// Red, green and blue of pixel i hold i, i + 85 and i + 170 (mod 256) and the paint is
// (c, c + 37, 255 - c): over 256 pixels and 256 values of c every channel sees every
// (value, paint) pair.
uint8_t valueOf(size_t pixel, int channel) { return uint8_t(pixel + size_t(channel) * 85); }
Color3B paintOf(int c) { return Color3B(uint8_t(c), uint8_t(c + 37), uint8_t(255 - c)); }
uint8_t paintChannel(const Color3B& paint, int channel) { return channel == 0 ? paint.r : channel == 1 ? paint.g : paint.b; }

TEST(PaintBlend, EveryLoopGivesTheBlendOfEveryValueWithEveryPaint) {
    // 269 pixels: whole registers of every width, then 13 left over; one byte in from an
    // aligned start, and a guard pixel after the end.
    constexpr size_t kPixels = 269, kOffset = 1;
    for (const paint_blend::Variant& variant : paint_blend::variants()) {
        SCOPED_TRACE(variant.name);
        for (int c = 0; c < 256; ++c) {
            std::vector<unsigned char> buffer(kOffset + (kPixels + 1) * 4, 0x5a);
            unsigned char* px = buffer.data() + kOffset;
            for (size_t i = 0; i < kPixels; ++i) {
                for (int ch = 0; ch < 3; ++ch) px[i * 4 + ch] = valueOf(i, ch);
                px[i * 4 + 3] = uint8_t(1 + i % 255);
            }
            const Color3B paint = paintOf(c);
            variant.run(px, kPixels, paint);
            for (size_t i = 0; i < kPixels; ++i) {
                for (int ch = 0; ch < 3; ++ch) {
                    const uint8_t v = valueOf(i, ch), k = paintChannel(paint, ch);
                    ASSERT_EQ(px[i * 4 + ch], wexUISp::overlayBlend(v, k))
                        << "pixel " << i << " channel " << ch << " v=" << int(v) << " c=" << int(k);
                }
                ASSERT_EQ(px[i * 4 + 3], uint8_t(1 + i % 255)) << "alpha of pixel " << i;
            }
            for (size_t b = kPixels * 4; b < (kPixels + 1) * 4; ++b) ASSERT_EQ(px[b], 0x5a) << "past the end";
            ASSERT_EQ(buffer[0], 0x5a) << "before the start";
        }
    }
}

TEST(PaintBlend, TransparentPixelsKeepEveryByteWhereverTheyFall) {
    // Every third pixel transparent, with colour bytes; 37 pixels cross register edges of
    // every width and end in a partial one.
    constexpr size_t kPixels = 37;
    const Color3B paint(228, 48, 158);
    std::vector<unsigned char> px(kPixels * 4);
    for (size_t i = 0; i < kPixels; ++i) {
        px[i * 4 + 0] = uint8_t(40 + 5 * i);
        px[i * 4 + 1] = uint8_t(250 - 3 * i);
        px[i * 4 + 2] = uint8_t(7 * i);
        px[i * 4 + 3] = i % 3 == 0 ? 0 : uint8_t(255 - i);
    }
    for (const paint_blend::Variant& variant : paint_blend::variants()) {
        SCOPED_TRACE(variant.name);
        std::vector<unsigned char> out = px;
        variant.run(out.data(), kPixels, paint);
        for (size_t i = 0; i < kPixels; ++i) {
            const unsigned char* in = &px[i * 4];
            const unsigned char* got = &out[i * 4];
            if (in[3] == 0) {
                EXPECT_EQ(std::vector<unsigned char>(got, got + 4), std::vector<unsigned char>(in, in + 4)) << i;
                continue;
            }
            EXPECT_EQ(got[0], wexUISp::overlayBlend(in[0], paint.r)) << i;
            EXPECT_EQ(got[1], wexUISp::overlayBlend(in[1], paint.g)) << i;
            EXPECT_EQ(got[2], wexUISp::overlayBlend(in[2], paint.b)) << i;
            EXPECT_EQ(got[3], in[3]) << i;
        }
    }
}

}  // namespace
