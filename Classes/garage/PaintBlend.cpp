// The overlay blend's loops: plain C++, SSE2 (every x86-64), AVX2 and AVX-512 (chosen
// when the CPU has them) and NEON (every arm64). Each vector loop does whole registers
// and leaves the last few pixels to the plain loop.
//
// On x86 the pixels stay interleaved and the per-channel numbers sit in vectors that
// repeat r, g, b, 0 in every 4 bytes; on arm64 vld4 splits red, green, blue and alpha into
// registers of their own.
#include "garage/PaintBlend.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#define PAINT_BLEND_X86 1
#endif
#if defined(__ARM_NEON) && defined(__aarch64__)
#include <arm_neon.h>
#define PAINT_BLEND_NEON 1
#endif

using engine::Color3B;

namespace paint_blend {
namespace {

// One channel: base + floor(u x k / 255), see the header.
inline unsigned blendChannel(unsigned v, unsigned c) {
    const unsigned high = 0u - (v >> 7);  // all ones from 128 on
    const unsigned u = ((v << 1) | (v >> 7)) & 0xffu;
    const unsigned k = c ^ (high & (c ^ (255u - c)));
    return (high & c) + u * k / 255u;
}

// Pixels from which the plain loop first makes a table of the 256 results per channel.
constexpr size_t kTableFrom = 64;

void recolourPlain(unsigned char* p, size_t count, const Color3B& colour) {
    const unsigned c[3] = {colour.r, colour.g, colour.b};
    if (count < kTableFrom) {
        for (size_t i = 0; i < count; ++i, p += 4) {
            if (p[3] == 0) continue;  // a transparent pixel keeps its bytes
            for (int ch = 0; ch < 3; ++ch) p[ch] = uint8_t(blendChannel(p[ch], c[ch]));
        }
        return;
    }
    uint8_t table[3][256];
    for (int ch = 0; ch < 3; ++ch)
        for (unsigned v = 0; v < 256; ++v) table[ch][v] = uint8_t(blendChannel(v, c[ch]));
    for (size_t i = 0; i < count; ++i, p += 4) {
        if (p[3] == 0) continue;
        for (int ch = 0; ch < 3; ++ch) p[ch] = table[ch][p[ch]];
    }
}

#if PAINT_BLEND_X86
// The per-lane numbers of the interleaved loops, as 32-bit words of bytes r, g, b, alpha
// (alpha lanes get 0: their result is thrown away).
struct LaneWords {
    int32_t low;     // k below 128, and the base from 128 on: c
    int32_t toHigh;  // k below 128 xor k from 128 on (255 - c)
};

LaneWords laneWords(const Color3B& colour) {
    const uint8_t lowBytes[4] = {colour.r, colour.g, colour.b, 0};
    const uint8_t toHighBytes[4] = {uint8_t(colour.r ^ (255 - colour.r)), uint8_t(colour.g ^ (255 - colour.g)),
                                    uint8_t(colour.b ^ (255 - colour.b)), 0};
    LaneWords w;
    std::memcpy(&w.low, lowBytes, 4);
    std::memcpy(&w.toHigh, toHighBytes, 4);
    return w;
}

constexpr int32_t kAlphaWord = int32_t(0xff000000u);
// floor(x / 255) = mulhi(x, 0x8081) >> 7 for every x up to 255 x 255.
constexpr int16_t kDiv255 = int16_t(0x8081);

void recolourSse2(unsigned char* p, size_t count, const Color3B& colour) {
    const LaneWords w = laneWords(colour);
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_set1_epi32(w.low), toHigh = _mm_set1_epi32(w.toHigh);
    const __m128i alpha = _mm_set1_epi32(kAlphaWord), div = _mm_set1_epi16(kDiv255);
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        unsigned char* q = p + i * 4;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i high = _mm_cmplt_epi8(v, zero);                    // top bit set
        const __m128i u = _mm_sub_epi8(_mm_add_epi8(v, v), high);         // v turned left by one
        const __m128i k = _mm_xor_si128(low, _mm_and_si128(high, toHigh));
        const __m128i xl = _mm_mullo_epi16(_mm_unpacklo_epi8(u, zero), _mm_unpacklo_epi8(k, zero));
        const __m128i xh = _mm_mullo_epi16(_mm_unpackhi_epi8(u, zero), _mm_unpackhi_epi8(k, zero));
        const __m128i quotient = _mm_packus_epi16(_mm_srli_epi16(_mm_mulhi_epu16(xl, div), 7),
                                                  _mm_srli_epi16(_mm_mulhi_epu16(xh, div), 7));
        const __m128i blended = _mm_add_epi8(quotient, _mm_and_si128(high, low));
        // Alpha bytes, and every byte of a transparent pixel, stay.
        const __m128i keep = _mm_or_si128(_mm_cmpeq_epi32(_mm_and_si128(v, alpha), zero), alpha);
        const __m128i out = _mm_or_si128(_mm_and_si128(keep, v), _mm_andnot_si128(keep, blended));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q), out);
    }
    recolourPlain(p + i * 4, count - i, colour);
}

__attribute__((target("avx2"))) void recolourAvx2(unsigned char* p, size_t count, const Color3B& colour) {
    const LaneWords w = laneWords(colour);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = _mm256_set1_epi32(w.low), toHigh = _mm256_set1_epi32(w.toHigh);
    const __m256i alpha = _mm256_set1_epi32(kAlphaWord), div = _mm256_set1_epi16(kDiv255);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        unsigned char* q = p + i * 4;
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
        const __m256i high = _mm256_cmpgt_epi8(zero, v);
        const __m256i u = _mm256_sub_epi8(_mm256_add_epi8(v, v), high);
        const __m256i k = _mm256_xor_si256(low, _mm256_and_si256(high, toHigh));
        // The unpacks and the pack work within each 128-bit half, so the order comes back.
        const __m256i xl = _mm256_mullo_epi16(_mm256_unpacklo_epi8(u, zero), _mm256_unpacklo_epi8(k, zero));
        const __m256i xh = _mm256_mullo_epi16(_mm256_unpackhi_epi8(u, zero), _mm256_unpackhi_epi8(k, zero));
        const __m256i quotient = _mm256_packus_epi16(_mm256_srli_epi16(_mm256_mulhi_epu16(xl, div), 7),
                                                     _mm256_srli_epi16(_mm256_mulhi_epu16(xh, div), 7));
        const __m256i blended = _mm256_add_epi8(quotient, _mm256_and_si256(high, low));
        const __m256i keep = _mm256_or_si256(_mm256_cmpeq_epi32(_mm256_and_si256(v, alpha), zero), alpha);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(q), _mm256_blendv_epi8(blended, v, keep));
    }
    recolourPlain(p + i * 4, count - i, colour);
}

__attribute__((target("avx512f,avx512bw"))) void recolourAvx512(unsigned char* p, size_t count,
                                                               const Color3B& colour) {
    const LaneWords w = laneWords(colour);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i low = _mm512_set1_epi32(w.low), toHigh = _mm512_set1_epi32(w.toHigh);
    const __m512i alpha = _mm512_set1_epi32(kAlphaWord), div = _mm512_set1_epi16(kDiv255);
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        unsigned char* q = p + i * 4;
        const __m512i v = _mm512_loadu_si512(q);
        const __mmask64 highBits = _mm512_movepi8_mask(v);
        const __m512i high = _mm512_movm_epi8(highBits);
        const __m512i u = _mm512_sub_epi8(_mm512_add_epi8(v, v), high);
        const __m512i k = _mm512_xor_si512(low, _mm512_and_si512(high, toHigh));
        const __m512i xl = _mm512_mullo_epi16(_mm512_unpacklo_epi8(u, zero), _mm512_unpacklo_epi8(k, zero));
        const __m512i xh = _mm512_mullo_epi16(_mm512_unpackhi_epi8(u, zero), _mm512_unpackhi_epi8(k, zero));
        const __m512i quotient = _mm512_packus_epi16(_mm512_srli_epi16(_mm512_mulhi_epu16(xl, div), 7),
                                                     _mm512_srli_epi16(_mm512_mulhi_epu16(xh, div), 7));
        const __m512i blended = _mm512_add_epi8(quotient, _mm512_maskz_mov_epi8(highBits, low));
        // 0xd8: alpha's bits from v, the others from the blend.
        const __m512i withAlpha = _mm512_ternarylogic_epi32(blended, v, alpha, 0xd8);
        const __mmask16 opaque = _mm512_test_epi32_mask(v, alpha);
        _mm512_storeu_si512(q, _mm512_mask_mov_epi32(v, opaque, withAlpha));
    }
    recolourPlain(p + i * 4, count - i, colour);
}
#endif  // PAINT_BLEND_X86

#if PAINT_BLEND_NEON
void recolourNeon(unsigned char* p, size_t count, const Color3B& colour) {
    const uint8_t channel[3] = {colour.r, colour.g, colour.b};
    // low: k below 128, and the base from 128 on; high: k from 128 on.
    uint8x16_t low[3], high[3];
    for (int ch = 0; ch < 3; ++ch) {
        low[ch] = vdupq_n_u8(channel[ch]);
        high[ch] = vdupq_n_u8(uint8_t(255 - channel[ch]));
    }
    const uint16x8_t one = vdupq_n_u16(1);
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        unsigned char* q = p + i * 4;
        uint8x16x4_t px = vld4q_u8(q);
        const uint8x16_t transparent = vceqq_u8(px.val[3], vdupq_n_u8(0));
        for (int ch = 0; ch < 3; ++ch) {
            const uint8x16_t v = px.val[ch];
            const uint8x16_t top = vcltzq_s8(vreinterpretq_s8_u8(v));
            const uint8x16_t u = vsriq_n_u8(vshlq_n_u8(v, 1), v, 7);
            const uint8x16_t k = vbslq_u8(top, high[ch], low[ch]);
            uint16x8_t xl = vmull_u8(vget_low_u8(u), vget_low_u8(k));
            uint16x8_t xh = vmull_high_u8(u, k);
            // floor(x / 255) = (x + 1 + (x >> 8)) >> 8 for every x up to 255 x 255.
            xl = vsraq_n_u16(vaddq_u16(xl, one), xl, 8);
            xh = vsraq_n_u16(vaddq_u16(xh, one), xh, 8);
            const uint8x16_t quotient = vshrn_high_n_u16(vshrn_n_u16(xl, 8), xh, 8);
            const uint8x16_t blended = vaddq_u8(quotient, vandq_u8(top, low[ch]));
            px.val[ch] = vbslq_u8(transparent, v, blended);
        }
        vst4q_u8(q, px);
    }
    recolourPlain(p + i * 4, count - i, colour);
}
#endif  // PAINT_BLEND_NEON

std::vector<Variant> detect() {
    std::vector<Variant> out;
#if PAINT_BLEND_X86
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
        out.push_back({"avx512", recolourAvx512});
    if (__builtin_cpu_supports("avx2")) out.push_back({"avx2", recolourAvx2});
    out.push_back({"sse2", recolourSse2});
#endif
#if PAINT_BLEND_NEON
    out.push_back({"neon", recolourNeon});
#endif
    out.push_back({"plain", recolourPlain});
    return out;
}

}  // namespace

const std::vector<Variant>& variants() {
    static const std::vector<Variant> list = detect();
    return list;
}

void recolour(unsigned char* pixels, size_t count, const Color3B& colour) {
    static const Kernel best = variants().front().run;
    best(pixels, count, colour);
}

}  // namespace paint_blend
