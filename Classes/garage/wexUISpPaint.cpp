// The paint: the body picture recoloured with an overlay blend against the paint colour,
// so shading and highlights survive (light pixels stay light, dark ones dark).
#include <algorithm>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/base/Ref.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/gfx/Texture2D.h"
#include "garage/CarTables.h"
#include "garage/wexUISp.h"
#include "gui/Common.h"
#include "record/GameData.h"

using namespace engine;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the recolouring reads pixels as little-endian words");

Color3B wexUISp::setCarColorScence() {
    GameData* data = GameData::getInstance();
    return car_tables::paintColour(data->getCarNum(), data->getCarColorSc1());
}

uint8_t wexUISp::overlayBlend(uint8_t v, uint8_t c) {
    double result;
    if (v >= 128) {
        const float fv = float(v) / 255.f;
        const float fc = float(c) / 255.f;
        result = 255.0 * (1.0 - 2.0 * (1.0 - double(fv)) * (1.0 - double(fc)));
    } else {
        result = 2.0 * double(v) * double(c) / 255.0;
    }
    return static_cast<uint8_t>(static_cast<int>(result));
}

void wexUISp::overlayTable(uint8_t c, uint8_t table[256]) {
    for (int v = 0; v < 256; ++v) table[v] = overlayBlend(static_cast<uint8_t>(v), c);
}

namespace {

// Pixels per block of the recolouring: 32 bytes.
constexpr size_t kBlock = 8;

// True when the eight pixels at `q` are all equal; `first` is the first of them.
bool isFlatBlock(const unsigned char* q, uint32_t& first) {
#if defined(__SSE2__)
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16));
    const __m128i lead = _mm_shuffle_epi32(a, 0);
    first = uint32_t(_mm_cvtsi128_si32(a));
    return _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi32(a, lead), _mm_cmpeq_epi32(b, lead))) == 0xffff;
#else
    uint32_t w[kBlock];
    std::memcpy(w, q, sizeof w);
    first = w[0];
    uint32_t diff = 0;
    for (size_t k = 1; k < kBlock; ++k) diff |= w[k] ^ w[0];
    return diff == 0;
#endif
}

void fillBlock(unsigned char* q, uint32_t px) {
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(int(px));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 16), v);
#else
    for (size_t k = 0; k < kBlock; ++k) std::memcpy(q + 4 * k, &px, 4);
#endif
}

}  // namespace

void wexUISp::recolourPixels(unsigned char* pixels, size_t length, int width, int height, const Color3B& colour) {
    if (!pixels || width <= 0 || height <= 0) return;
    // The blend depends on the channel's value alone once the colour is fixed: 256 results
    // per channel, then one lookup per channel and pixel. The tables are pre-shifted to
    // their byte of a little-endian RGBA word so a pixel is rebuilt with three ORs.
    uint8_t r[256], g[256], b[256];
    overlayTable(colour.r, r);
    overlayTable(colour.g, g);
    overlayTable(colour.b, b);
    uint32_t lr[256], lg[256], lb[256];
    for (int v = 0; v < 256; ++v) {
        lr[v] = r[v];
        lg[v] = uint32_t(g[v]) << 8;
        lb[v] = uint32_t(b[v]) << 16;
    }
    const size_t declared = size_t(width) * size_t(height);
    const size_t count = std::min(declared, length / 4);
    auto map = [&](uint32_t px) {
        const uint32_t alpha = px & 0xff000000u;
        // Fully transparent pixels keep their colour bytes.
        return alpha ? alpha | lr[px & 0xff] | lg[(px >> 8) & 0xff] | lb[(px >> 16) & 0xff] : px;
    };
    // Artwork is made of flat runs and transparent surroundings: a block of eight equal
    // pixels is looked up once and filled.
    size_t i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        unsigned char* q = pixels + i * 4;
        uint32_t first;
        if (isFlatBlock(q, first)) {
            fillBlock(q, map(first));
        } else {
            for (size_t k = 0; k < kBlock; ++k) {
                uint32_t px;
                std::memcpy(&px, q + 4 * k, 4);
                px = map(px);
                std::memcpy(q + 4 * k, &px, 4);
            }
        }
    }
    for (; i < count; ++i) {
        unsigned char* q = pixels + i * 4;
        uint32_t px;
        std::memcpy(&px, q, 4);
        px = map(px);
        std::memcpy(q, &px, 4);
    }
}

void wexUISp::setCarColor(Image* image, const Color3B& colour, Sprite* sprite) {
    if (!image || image->isEmpty()) return;
    if (colour != Color3B::WHITE)
        recolourPixels(image->getData(), image->getDataLen(), image->getWidth(), image->getHeight(), colour);
    if (!sprite) return;
    Texture2D* texture = Texture2D::createWithImage(image);
    if (!texture) return;
    texture->setPath(image->getFilePath());
    const Size size = texture->getContentSize();
    // The frame holds the texture; the sprite holds the frame's texture from now on.
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, size.width, size.height));
    sprite->setSpriteFrame(frame);
}

void wexUISp::setImageColor(bool shine, const Color3B& colour, Sprite* body) {
    if (!body) return;
    if (shine) {
        if (ParticleSystemQuad* sparkle = ParticleSystemQuad::create("shanguang.plist")) {
            sparkle->setPosition(perVec2(0.5f, 0.5f, body));
            sparkle->setDuration(1.f);
            body->addChild(sparkle, 15);
        }
    }
    char path[64];
    std::snprintf(path, sizeof path, "game/%dbisai_1_1.png", GameData::getInstance()->getCarNum());
    RefPtr<Image> image(new Image());
    image->release();
    if (!image->initWithImageFile(path)) return;
    setCarColor(image.get(), colour, body);
}
