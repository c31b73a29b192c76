// The paint: the body picture recoloured with an overlay blend against the paint colour,
// so shading and highlights survive (light pixels stay light, dark ones dark).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/gfx/Texture2D.h"
#include "engine/io/FileUtils.h"
#include "garage/CarTables.h"
#include "garage/PaintBlend.h"
#include "garage/wexUISp.h"
#include "gui/Common.h"
#include "record/GameData.h"

using namespace engine;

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

void wexUISp::recolourPixels(unsigned char* pixels, size_t length, int width, int height, const Color3B& colour) {
    if (!pixels || width <= 0 || height <= 0) return;
    const size_t declared = size_t(width) * size_t(height);
    paint_blend::recolour(pixels, std::min(declared, length / 4), colour);
}

namespace {

// The body picture read last: the file's bytes (as the decode hook leaves them) and the
// picture decoded from them, never painted. Every build of a car reads its body file
// again, and decoding it was most of a garage build's time; while the bytes are the same,
// the decoded pixels are copied instead. Main thread only.
struct LastBodyPicture {
    std::string path;
    std::vector<unsigned char> bytes;
    RefPtr<Image> image;
};

// A new image of the file, as Image::initWithImageFile makes it (with its logs when the
// file cannot be read or decoded), or null.
RefPtr<Image> readBodyPicture(const std::string& path) {
    static LastBodyPicture last;
    std::vector<unsigned char> bytes;
    const bool read = FileUtils::getInstance().getContents(path, bytes);
    RefPtr<Image> image(new Image());
    image->release();
    if (read && last.image && last.path == path && last.bytes == bytes) {
        image->initWithCopy(*last.image);
        return image;
    }
    if (!image->initWithImageFile(path)) return nullptr;
    RefPtr<Image> kept(new Image());
    kept->release();
    kept->initWithCopy(*image);
    last = {path, read ? std::move(bytes) : std::vector<unsigned char>(), read ? kept : nullptr};
    return image;
}

// Paints `image` in place; pure white leaves its pixels as they are.
void paint(Image* image, const Color3B& colour) {
    if (colour != Color3B::WHITE)
        wexUISp::recolourPixels(image->getData(), image->getDataLen(), image->getWidth(), image->getHeight(), colour);
}

}  // namespace

void wexUISp::setCarColor(Image* image, const Color3B& colour, Sprite* sprite) {
    if (!image || image->isEmpty()) return;
    paint(image, colour);
    if (!sprite) return;
    Texture2D* texture = Texture2D::createWithImage(image);
    if (!texture) return;
    texture->setPath(image->getFilePath());
    // A new GL context gets the same body by painting its file again in the same colour.
    if (!image->getFilePath().empty())
        texture->setPixelSource([file = image->getFilePath(), colour]() -> RefPtr<Image> {
            RefPtr<Image> body = readBodyPicture(file);
            if (body) paint(body.get(), colour);
            return body;
        });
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
    RefPtr<Image> image = readBodyPicture(path);
    if (!image) return;
    setCarColor(image.get(), colour, body);
}
