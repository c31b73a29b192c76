// Labels: character maps cut cells in order from their first character (checked on the
// headless surface), and system-font / TrueType labels render their text with FreeType.
#include "support/RenderFixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/LabelAtlas.h"
#include "engine/gfx/TextureCache.h"
#include "engine/io/MissingResources.h"

namespace engine::test {
namespace {

// EXPECT_PRED2 needs a predicate of exactly two arguments, so near is wrapped in one. On a
// failure, gtest then names both colour expressions.
bool sameColor(const Rgba& a, const Rgba& b) { return near(a, b); }
// Expected colours written as Rgba{...} need their own parentheses in a call, because the
// preprocessor would otherwise split them at the commas.
#define EXPECT_COLOR(actual, want) EXPECT_PRED2(sameColor, actual, want)

// A character map of 4 x 3 cells of 10 x 20 pixels; cell i is one flat colour.
Rgba cellColor(int i) { return {20 * i + 10, 250 - 20 * i, (i % 2) * 200, 255}; }

// Writes the map on the first call and returns the same path afterwards, so the tests of one
// process share a single file.
std::string writeCharMap() {
    static std::string path;
    if (!path.empty()) return path;
    std::vector<unsigned char> px(40 * 60 * 4);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 40; ++x) {
            // Integer division picks the cell, row by row from the top: pixel (15, 25) gives 25 /
            // 20 * 4 + 15 / 10 = 5, whose colour is (110, 150, 200).
            Rgba c = cellColor(y / 20 * 4 + x / 10);
            unsigned char* p = &px[(y * 40 + x) * 4];
            p[0] = (unsigned char)c.r, p[1] = (unsigned char)c.g, p[2] = (unsigned char)c.b, p[3] = 255;
        }
    RefPtr<Image> image(new Image());
    // The RefPtr already holds its own reference, so this gives up the one left from new.
    // Releasing before the RefPtr took hold would destroy the image.
    image->release();
    image->initWithRawData(px.data(), 40, 60);
    // The process id keeps test processes that run side by side from writing the same file.
    path = testing::TempDir() + "charmap_" + std::to_string(getpid()) + ".png";
    // ASSERT_TRUE would not compile here, since it returns without a value and this function
    // returns a string.
    EXPECT_TRUE(image->saveToFile(path));
    return path;
}

class CharMapPixels : public RenderTest {};

TEST_F(CharMapPixels, CellsFollowInAsciiOrderFromTheFirstCharacter) {
    // First character ".": "." is cell 0, "/" cell 1, "0" cell 2 ... "9" cell 11.
    Label* label = Label::createWithCharMap(writeCharMap(), 10, 20, '.');
    ASSERT_NE(label, nullptr);
    // The cell is the character code minus the code of the first character: "/" is 47 - 46 = 1 and
    // "9" is 57 - 46 = 11.
    label->setString("/90.");
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(100, 100);
    LabelAtlas* atlas = LabelAtlas::create("25", writeCharMap(), 10, 20, '0');
    atlas->setAnchorPoint(Vec2(0, 0));
    atlas->setPosition(300, 100);
    scene->addChild(label);
    scene->addChild(atlas);
    // Each character takes one whole cell, so four give 4 * 10 = 40 across. With the anchor at the
    // bottom left, character i has its middle at x = 105 + 10 * i, y = 110, which is where the
    // pixels are read below.
    EXPECT_EQ(label->getContentSize(), Size(40, 20));
    EXPECT_EQ(atlas->getContentSize(), Size(20, 20));
    frame();
    EXPECT_COLOR(at(105, 110), cellColor(1));   // "/"
    EXPECT_COLOR(at(115, 110), cellColor(11));  // "9"
    EXPECT_COLOR(at(125, 110), cellColor(2));   // "0"
    EXPECT_COLOR(at(135, 110), cellColor(0));   // "."
    // The text ends at x = 140, so this point must still be background.
    EXPECT_COLOR(at(145, 110), (Rgba{0, 0, 0, 255}));
    EXPECT_COLOR(at(305, 110), cellColor(2));  // "2" with first character "0"
    EXPECT_COLOR(at(315, 110), cellColor(5));
}

TEST_F(CharMapPixels, CharactersOutsideTheMapLeaveABlankCellAndAMissingMapDrawsNothing) {
    clearMissingResources();
    // "A" is 65 - 48 = 17, past the last cell, 11. It draws nothing but still takes up 10 pixels,
    // so "1" starts at x = 120 and not at 110.
    LabelAtlas* atlas = LabelAtlas::create("0A1", writeCharMap(), 10, 20, '0');
    atlas->setAnchorPoint(Vec2(0, 0));
    atlas->setPosition(100, 100);
    scene->addChild(atlas);
    // A missing map still yields a label that can be given text and drawn. The only trace is its
    // name in the missing-resource list.
    Label* missing = Label::createWithCharMap("no_such_map.png", 10, 20, '0');
    ASSERT_NE(missing, nullptr);
    missing->setString("123");
    scene->addChild(missing);
    frame();
    EXPECT_COLOR(at(105, 110), cellColor(0));
    EXPECT_COLOR(at(115, 110), (Rgba{0, 0, 0, 255}));
    EXPECT_COLOR(at(125, 110), cellColor(1));
    auto missed = missingResources();
    EXPECT_NE(std::find(missed.begin(), missed.end(), "no_such_map.png"), missed.end());
}

TEST_F(CharMapPixels, SystemFontLabelShowsInItsTextColourTintedByTheNodeColour) {
    // Full blocks leave no gap at the middle of the text, so the pixel read there is pure text
    // colour and not a blended glyph edge.
    Label* label = Label::createWithSystemFont("\u2588\u2588", "DejaVu Sans", 60);  // two full blocks
    label->setTextColor(Color4B(199, 7, 53, 255));
    label->setPosition(640, 360);
    scene->addChild(label);
    frame();
    EXPECT_COLOR(at(640, 360), (Rgba{199, 7, 53, 255}));
    // The label is centred on y = 360 and reaches half its height upwards, so a whole height above
    // the centre is well clear of it.
    EXPECT_COLOR(at(640, 360 + label->getContentSize().height), (Rgba{0, 0, 0, 255}));
    // The node colour multiplies the text colour channel by channel: 199 * 0 / 255 = 0, while 7
    // and 53 are multiplied by 255 / 255 and stay.
    label->setColor(Color3B(0, 255, 255));
    frame();
    EXPECT_COLOR(at(640, 360), (Rgba{0, 7, 53, 255}));
}

// --- FreeType labels: checked on the rendered texture

struct Ink {
    // The bounds start inside out, so the first inked pixel sets all four. Without ink, minX stays
    // huge and maxX stays -1, so a bound means something only when pixels is above zero.
    int pixels = 0, minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    bool colourMatches = true;
};

// Scans the label's texture for inked pixels and collects their count, bounds and colour. A label
// without a texture gives zero pixels with colourMatches still true, so a colour check needs a
// check of the count beside it.
Ink inkOf(const Label* label, const Color3B& expect) {
    Ink ink;
    const Texture2D* t = label->getTexture();
    if (!t) return ink;
    const unsigned char* p = t->getPixels();
    for (int y = 0; y < t->getPixelsHigh(); ++y)
        for (int x = 0; x < t->getPixelsWide(); ++x, p += 4) {
            // Faint glyph edges, under half coverage, do not count as ink. The pointer advances in
            // the loop header, so skipping a pixel keeps p in step with x.
            if (p[3] < 128) continue;
            ++ink.pixels;
            ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
            // The match is exact even for partly covered pixels, so the texture must hold the
            // plain text colour, not one scaled by alpha.
            if (p[0] != expect.r || p[1] != expect.g || p[2] != expect.b) ink.colourMatches = false;
        }
    return ink;
}

TEST(FontLabel, SystemFontRendersTextInTheTextColourAndGrowsWithIt) {
    Label* one = Label::createWithSystemFont("Garage", "DengXian", 30);
    Label* two = Label::createWithSystemFont("Garage Garage", "DengXian", 30);
    ASSERT_NE(one, nullptr);
    EXPECT_FALSE(one->getFontFile().empty());
    EXPECT_EQ(one->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // Two words and a space should be a little over twice as wide; 1.8 leaves room for rounding
    // and margins.
    EXPECT_GT(two->getContentSize().width, one->getContentSize().width * 1.8f);
    EXPECT_NEAR(one->getContentSize().height, two->getContentSize().height, 0.5f);
    EXPECT_GE(one->getContentSize().height, 30.f);

    one->setTextColor(Color4B(199, 7, 53, 255));
    Ink ink = inkOf(one, Color3B(199, 7, 53));
    EXPECT_GT(ink.pixels, 100);
    EXPECT_TRUE(ink.colourMatches);

    // Empty text drops the texture altogether, so code that reads getTexture() has to expect null.
    one->setString("");
    EXPECT_EQ(one->getContentSize(), Size::ZERO);
    EXPECT_EQ(one->getTexture(), nullptr);
}

TEST(FontLabel, CjkTextIsDrawnWithTheFallbackFont) {
    if (FontRenderer::getInstance().fallbackFontFile().empty()) GTEST_SKIP() << "no CJK font installed";
    Label* label = Label::createWithSystemFont("中文汽车", "DengXian", 32);
    // Only the pixel count is used here, so the colour passed in does not affect the result.
    Ink ink = inkOf(label, Color3B::WHITE);
    EXPECT_GT(ink.pixels, 200);
    // Chinese characters are about as wide as the font size: four at 32 make 128, and 80 % of
    // that, 102.4, is the lower limit.
    EXPECT_GT(label->getContentSize().width, 4 * 32 * 0.8f);
}

TEST(FontLabel, MissingFontFileIsReportedAndTheDefaultFontIsUsed) {
    clearMissingResources();
    logging::setEchoToStderr(false);
    // The label must come back usable and with visible ink, while the path that was asked for is
    // still reported.
    Label* label = Label::createWithTTF("0", "fonts/no_such_font.ttf", 25);
    logging::setEchoToStderr(true);
    ASSERT_NE(label, nullptr);
    EXPECT_GT(inkOf(label, Color3B::WHITE).pixels, 20);
    auto missed = missingResources();
    EXPECT_NE(std::find(missed.begin(), missed.end(), "fonts/no_such_font.ttf"), missed.end());

    // A real font file by path.
    Label* dejavu = Label::createWithTTF("0", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 25);
    EXPECT_EQ(dejavu->getFontFile(), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

TEST(FontLabel, DimensionsWrapWordsAndAlignTheLines) {
    // A height of 0 leaves the height to the wrapped text, while the width stays at the given 90
    // even where the lines are shorter.
    Label* wrapped = Label::createWithSystemFont("wash the car now", "DejaVu Sans", 20, Size(90, 0));
    Label* single = Label::createWithSystemFont("wash", "DejaVu Sans", 20);
    EXPECT_EQ(wrapped->getContentSize().width, 90.f);
    EXPECT_NEAR(wrapped->getContentSize().height, 2.f * single->getContentSize().height, 1.f);  // two lines
    EXPECT_LT(inkOf(wrapped, Color3B::WHITE).maxX, 90);

    Label* left = Label::createWithSystemFont("ab", "DejaVu Sans", 20, Size(200, 40), TextHAlignment::LEFT);
    Label* right = Label::createWithSystemFont("ab", "DejaVu Sans", 20, Size(200, 40), TextHAlignment::RIGHT);
    Label* centre = Label::createWithSystemFont("ab", "DejaVu Sans", 20, Size(200, 40), TextHAlignment::CENTER,
                                                TextVAlignment::BOTTOM);
    // In a box 200 wide, left-aligned ink must end within the first 40 pixels and right-aligned
    // ink must start after 160.
    EXPECT_LT(inkOf(left, Color3B::WHITE).maxX, 40);
    EXPECT_GT(inkOf(right, Color3B::WHITE).minX, 160);
    // The middle of the ink is compared with the box's middle, 100; the slack of 6 allows for
    // uneven space around the glyphs.
    Ink c = inkOf(centre, Color3B::WHITE);
    EXPECT_NEAR((c.minX + c.maxX) / 2.f, 100.f, 6.f);
    EXPECT_GT(c.maxY, inkOf(left, Color3B::WHITE).maxY);  // bottom-aligned sits lower
}

TEST(FontLabel, MalformedUtf8DoesNotBreakRendering) {
    // Well-formed sequences of one, two and three bytes.
    EXPECT_EQ(utf8ToCodepoints("a\xC3\xA9\xE4\xB8\xAD"), (std::u32string{U'a', U'\u00e9', U'\u4e2d'}));
    // The literal is split because "\xFFb" would read as one longer hex escape. The cut-off
    // sequence E4 B8 gives one U+FFFD for each of its bytes, not one for the whole.
    EXPECT_EQ(utf8ToCodepoints("\xFF" "b\xE4\xB8"), (std::u32string{0xFFFD, U'b', 0xFFFD, 0xFFFD}));
    Label* label = Label::createWithSystemFont("\xFF\xFE ok \xC3", "DejaVu Sans", 20);
    EXPECT_GT(inkOf(label, Color3B::WHITE).pixels, 10);
}

}  // namespace
}  // namespace engine::test
