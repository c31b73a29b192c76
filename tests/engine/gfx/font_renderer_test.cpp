// The font renderer's fallback over its fonts: digits inside Chinese text in a CJK font come
// from the Latin fallback, and a character that no font has is logged and reported to the
// missing-resource list once per character and label font.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/base/Log.h"
#include "engine/gfx/FontRenderer.h"
#include "engine/io/MissingResources.h"

namespace engine {
namespace {

class FontFallback : public ::testing::Test {
protected:
    void SetUp() override {
        cjk = FontRenderer::getInstance().fallbackFontFile();
        if (cjk.empty()) GTEST_SKIP() << "no CJK font installed";
        clearMissingResources();
        logging::clear();
        logging::setEchoToStderr(false);
    }
    void TearDown() override {
        logging::setEchoToStderr(true);
        clearMissingResources();
    }
    RefPtr<Image> render(const std::string& text, const std::string& font) {
        TextStyle style;
        style.fontFile = font;
        style.fontSize = 32;
        return FontRenderer::getInstance().render(text, style);
    }
    // Pixels whose coverage differs between two renderings of one size.
    static int differing(const Image& a, const Image& b) {
        if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) return -1;
        int n = 0;
        for (size_t i = 3; i < a.getDataLen(); i += 4) n += a.getData()[i] != b.getData()[i];
        return n;
    }
    std::string cjk;  // a font with Chinese and no digits, as the game's label font
};

TEST_F(FontFallback, DigitsInsideChineseTextInACjkFontAreDrawnAsDigits) {
    RefPtr<Image> five = render("升级 500", cjk), eight = render("升级 888", cjk);
    ASSERT_TRUE(five && eight);
    EXPECT_GT(differing(*five, *eight), 100) << "the label font's boxes would draw both alike";
    EXPECT_TRUE(missingResources().empty()) << missingResources().front();
}

TEST_F(FontFallback, ACharacterNoFontHasIsLoggedAndReportedOncePerCharacterAndFont) {
    const std::string latin = FontRenderer::getInstance().resolveSystemFont("DejaVu Sans");
    const std::string cjkName = cjk.substr(cjk.rfind('/') + 1), latinName = latin.substr(latin.rfind('/') + 1);
    ASSERT_NE(cjkName, latinName);
    // U+0378 is no character at all, so no font has it.
    EXPECT_TRUE(render("升级 \u0378", cjk));
    EXPECT_TRUE(render("\u0378 again \u0378", cjk));
    EXPECT_TRUE(render("UP \u0378", latin));
    const std::vector<std::string> expected = {"U+0378@" + cjkName, "U+0378@" + latinName};
    EXPECT_EQ(missingResources(), expected);
    const auto lines = logging::matching("[missing] glyph");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text(), "[missing] glyph 'U+0378@" + cjkName + "' (asked by label \"升级 \u0378\"): no font has '\u0378' (" +
                                   cjkName + ", " + latinName + ")");
}

}  // namespace
}  // namespace engine
