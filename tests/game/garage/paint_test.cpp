// The car paint: the overlay blend by lookup against the formula for every (value, colour)
// pair, the worked example, what the recolouring leaves alone, the bounds of a short
// buffer, the paint table's edge rows, the new frame a painted sprite gets, and each paint
// starting from the body file as it is then.
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/Ref.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/Sprite.h"
#include "engine/io/FileUtils.h"
#include "garage/CarTables.h"
#include "garage/wexUISp.h"
#include "support/TempDir.h"
#include "support/TempStore.h"

using namespace engine;

namespace {

// The blend written out as the paint describes it, independently of the game's code.
int formula(int v, int c) {
    if (v >= 128) {
        float fv = float(v) / 255.f, fc = float(c) / 255.f;
        return int(255.0 * (1.0 - 2.0 * (1.0 - double(fv)) * (1.0 - double(fc))));
    }
    return int(2.0 * double(v) * double(c) / 255.0);
}

RefPtr<Image> rawImage(const std::vector<unsigned char>& rgba, int w, int h) {
    RefPtr<Image> image(new Image());
    image->release();
    EXPECT_TRUE(image->initWithRawData(rgba.data(), w, h));
    return image;
}

TEST(Paint, TheLookupMatchesTheFormulaForEveryValueAndColourChannel) {
    // One strip of 256 pixels holding every value in each channel, recoloured with (c, c, c).
    for (int c = 0; c < 256; ++c) {
        uint8_t table[256];
        wexUISp::overlayTable(uint8_t(c), table);
        std::vector<unsigned char> strip(256 * 4);
        for (int v = 0; v < 256; ++v) {
            strip[v * 4 + 0] = strip[v * 4 + 1] = strip[v * 4 + 2] = uint8_t(v);
            strip[v * 4 + 3] = 255;
        }
        wexUISp::recolourPixels(strip.data(), strip.size(), 256, 1, Color3B(uint8_t(c), uint8_t(c), uint8_t(c)));
        for (int v = 0; v < 256; ++v) {
            ASSERT_EQ(table[v], formula(v, c)) << "v=" << v << " c=" << c;
            ASSERT_EQ(strip[v * 4 + 0], formula(v, c)) << "v=" << v << " c=" << c;
            ASSERT_EQ(strip[v * 4 + 2], formula(v, c)) << "v=" << v << " c=" << c;
            ASSERT_EQ(strip[v * 4 + 3], 255);
        }
    }
}

TEST(Paint, WorkedExample) {
    std::vector<unsigned char> px = {200, 100, 0, 255};
    wexUISp::recolourPixels(px.data(), px.size(), 1, 1, Color3B(31, 117, 215));
    EXPECT_EQ(px, (std::vector<unsigned char>{158, 91, 0, 255}));
    EXPECT_EQ(wexUISp::overlayBlend(128, 0), 1);
    EXPECT_EQ(wexUISp::overlayBlend(127, 255), 254);
}

TEST(Paint, KeepsAlphaAndTransparentPixelsAndStopsAtTheBufferEnd) {
    // Pixel 0 transparent with colour bytes, pixel 1 half transparent, then a buffer that
    // claims 4 pixels but holds 2 and a half: nothing past byte 10 may change.
    std::vector<unsigned char> px = {200, 100, 50, 0, 200, 100, 50, 128, 200, 100, 50, 255};
    wexUISp::recolourPixels(px.data(), 10, 4, 1, Color3B(31, 117, 215));
    EXPECT_EQ(std::vector<unsigned char>(px.begin(), px.begin() + 4), (std::vector<unsigned char>{200, 100, 50, 0}));
    EXPECT_EQ(px[4], formula(200, 31));
    EXPECT_EQ(px[5], formula(100, 117));
    EXPECT_EQ(px[6], formula(50, 215));
    EXPECT_EQ(px[7], 128);
    EXPECT_EQ(std::vector<unsigned char>(px.begin() + 8, px.end()), (std::vector<unsigned char>{200, 100, 50, 255}));
}

TEST(Paint, FlatRunsAndTransparentRunsGiveWhatSinglePixelsGive) {
    // Runs of equal pixels (opaque, then transparent with colour bytes), a run repeating the
    // one before, a mixed block, and a tail shorter than a block.
    const unsigned char opaque[4] = {200, 100, 50, 255}, clear[4] = {9, 8, 7, 0}, other[4] = {60, 130, 250, 77};
    std::vector<const unsigned char*> layout;
    for (int i = 0; i < 16; ++i) layout.push_back(opaque);
    for (int i = 0; i < 8; ++i) layout.push_back(clear);
    for (int i = 0; i < 8; ++i) layout.push_back(i % 2 ? opaque : other);
    for (int i = 0; i < 3; ++i) layout.push_back(other);
    std::vector<unsigned char> px;
    for (const unsigned char* p : layout) px.insert(px.end(), p, p + 4);
    const Color3B paint(228, 48, 158);
    wexUISp::recolourPixels(px.data(), px.size(), int(layout.size()), 1, paint);
    for (size_t i = 0; i < layout.size(); ++i) {
        const unsigned char* in = layout[i];
        const unsigned char* out = &px[i * 4];
        SCOPED_TRACE(i);
        if (in[3] == 0) {
            EXPECT_EQ(std::vector<unsigned char>(out, out + 4), std::vector<unsigned char>(in, in + 4));
            continue;
        }
        EXPECT_EQ(out[0], formula(in[0], paint.r));
        EXPECT_EQ(out[1], formula(in[1], paint.g));
        EXPECT_EQ(out[2], formula(in[2], paint.b));
        EXPECT_EQ(out[3], in[3]);
    }
}

TEST(Paint, BlackPaintOfACarWithoutATable) {
    // Car 5 has no column: black, which sends channels below 128 to 0 and v to 2v - 255.
    EXPECT_EQ(car_tables::paintColour(5, 3), Color3B(0, 0, 0));
    for (int v : {0, 127, 128, 200, 255}) EXPECT_EQ(wexUISp::overlayBlend(uint8_t(v), 0), v < 128 ? 0 : 2 * v - 255) << v;
}

TEST(Paint, TableRows) {
    struct Case {
        int car, paint;
        Color3B colour;
    };
    const Case cases[] = {
        {1, 1, {183, 31, 215}}, {1, 10, {20, 129, 255}}, {2, 5, {26, 181, 93}},  {3, 7, {199, 208, 120}},
        {4, 1, {0, 72, 255}},   {4, 2, {248, 38, 138}},  {4, 0, {248, 38, 138}}, {4, 11, {248, 38, 138}},
        {1, 12, {183, 31, 215}}, {3, -1, {253, 66, 28}}, {0, 1, {0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(car_tables::paintColour(c.car, c.paint), c.colour) << "car " << c.car << " paint " << c.paint;
}

TEST(Paint, APaintedSpriteShowsANewFrameOverTheWholeImageEvenInWhite) {
    const std::vector<unsigned char> rgba = {10, 200, 30, 255, 0, 0, 0, 0, 250, 250, 250, 255, 128, 128, 128, 255,
                                             1, 2, 3, 255, 4, 5, 6, 255};
    for (const Color3B colour : {Color3B::WHITE, Color3B(31, 117, 215)}) {
        RefPtr<Sprite> sprite(Sprite::create());
        RefPtr<Image> image = rawImage(rgba, 3, 2);
        wexUISp::setCarColor(image.get(), colour, sprite.get());
        ASSERT_NE(sprite->getTexture(), nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size(3, 2));
        EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 3, 2));
        const unsigned char* p = sprite->getTexture()->getPixels();
        if (colour == Color3B::WHITE) EXPECT_EQ(std::vector<unsigned char>(p, p + 24), rgba);
        else EXPECT_EQ(p[0], formula(10, 31));
    }
}

class PaintFromFile : public TempStoreTest {};

TEST_F(PaintFromFile, EachPaintStartsFromTheBodyFileAsItIsThen) {
    // The body file is read again for every paint: a second colour is not laid over the
    // first, a changed file gives its new pixels, a removed one leaves the sprite alone.
    testing_io::TempDir root;
    FileUtils::getInstance().setResourceRoot(root.path());
    GameData::getInstance()->setCarNum(1);
    const std::string body = root.file("game/1bisai_1_1.png");
    auto writeBody = [&](std::vector<unsigned char> rgba) {
        std::filesystem::create_directories(root.file("game"));
        ASSERT_TRUE(rawImage(rgba, 2, 1)->saveToFile(body));
    };
    auto paint = [](const Color3B& colour) {
        RefPtr<Sprite> sprite(Sprite::create());
        wexUISp::setImageColor(false, colour, sprite.get());
        return sprite;
    };
    auto pixels = [](const RefPtr<Sprite>& sprite) {
        const Texture2D* t = sprite->getTexture();
        return t ? std::vector<unsigned char>(t->getPixels(), t->getPixels() + 8) : std::vector<unsigned char>();
    };
    auto blended = [](const std::vector<unsigned char>& rgba, const Color3B& c) {
        std::vector<unsigned char> out = rgba;
        for (size_t i = 0; i < out.size(); i += 4) {
            out[i] = uint8_t(formula(rgba[i], c.r));
            out[i + 1] = uint8_t(formula(rgba[i + 1], c.g));
            out[i + 2] = uint8_t(formula(rgba[i + 2], c.b));
        }
        return out;
    };
    const std::vector<unsigned char> first = {200, 100, 0, 255, 10, 130, 250, 255};
    const std::vector<unsigned char> second = {60, 60, 60, 255, 240, 20, 128, 255};
    const Color3B blue(31, 117, 215), pink(228, 48, 158);
    writeBody(first);
    const RefPtr<Sprite> a = paint(blue);
    const RefPtr<Sprite> b = paint(pink);
    const RefPtr<Sprite> c = paint(blue);
    EXPECT_EQ(pixels(a), blended(first, blue));
    EXPECT_EQ(pixels(b), blended(first, pink));
    EXPECT_EQ(pixels(c), blended(first, blue));
    ASSERT_NE(b->getTexture(), nullptr);
    EXPECT_EQ(b->getTexture()->getPath(), "game/1bisai_1_1.png");
    writeBody(second);
    EXPECT_EQ(pixels(paint(pink)), blended(second, pink));
    EXPECT_EQ(pixels(a), blended(first, blue));
    std::filesystem::remove(body);
    EXPECT_EQ(paint(pink)->getTexture(), nullptr);
}

}  // namespace
