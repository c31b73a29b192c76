// The baker's text drawing: each character from the face that has it, so digits inside
// Chinese words are digits, not the CJK face's missing-glyph boxes; a character no face has
// is collected with its text.
#include <gtest/gtest.h>

#include <string>

#include "tools/baker/Canvas.h"

namespace {

// The words drawn white on a transparent 340 x 80 picture.
tools::Image drawn(const std::string& words) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 340, 80);
    cairo_t* cr = cairo_create(s);
    baker::text(cr, words, 170, 40, 320, 60, baker::Rgb{1, 1, 1});
    cairo_destroy(cr);
    tools::Image img = baker::toImage(s);
    cairo_surface_destroy(s);
    return img;
}

// Pixels whose coverage differs between two pictures of one size.
int differing(const tools::Image& a, const tools::Image& b) {
    int n = 0;
    for (size_t i = 3; i < a.rgba.size(); i += 4) n += a.rgba[i] != b.rgba[i];
    return n;
}

}  // namespace

TEST(CanvasText, DigitsInsideChineseWordsAreDrawnAsDigits) {
    baker::takeMissingGlyphs();
    // Boxes would draw both prices alike; digits cannot.
    EXPECT_GT(differing(drawn("升级 500"), drawn("升级 888")), 100);
    EXPECT_GT(differing(drawn("UP 500"), drawn("UP 888")), 100);
    EXPECT_EQ(differing(drawn("升级 500"), drawn("升级 500")), 0);
    EXPECT_TRUE(baker::takeMissingGlyphs().empty());
}

TEST(CanvasText, ACharacterNoFaceHasIsCollectedOnceWithItsText) {
    baker::takeMissingGlyphs();
    drawn("升级 🚗|🚗 500");
    const std::vector<baker::MissingGlyph> missing = baker::takeMissingGlyphs();
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].text, "升级 🚗|🚗 500");
    EXPECT_EQ(missing[0].cp, U'\U0001F697');
    EXPECT_TRUE(baker::takeMissingGlyphs().empty()) << "taken once";
}
