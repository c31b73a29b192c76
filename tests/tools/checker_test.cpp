// The resource checker on a small baked folder: a complete set passes, and each kind of
// damage is reported against the file it concerns.
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "tools/baker/Outputs.h"
#include "tools/checker/Checker.h"
#include "tools/common/ImageIo.h"
#include "tools/common/Scramble.h"

namespace fs = std::filesystem;

namespace {

// The fixture picks entries by position: 0 is the picture, 1 the sound, 2 the body. A new line
// belongs at the end, and SetUp must then write its file and the expected count of 3 must grow
// with it.
const char* kManifest =
    "file pic.png size=8x6 art=empty scramble=1\n"
    "sound audio/a.wav synth=blip\n"
    "body car1_1.plist bodies=car1 shape=car1\n";

struct CheckerFixture : ::testing::Test {
    fs::path root;
    tools::Manifest m = tools::parseManifest(kManifest);

    // Runs once from the test framework and again before each damage case. The folder may already
    // exist by then, so every file is written anew over whatever the last case left or removed.
    void SetUp() override {
        root = fs::temp_directory_path() / ("garage-check-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root);
        ASSERT_TRUE(m.errors.empty());
        tools::Image img{8, 6, std::vector<uint8_t>(8 * 6 * 4, 200)};
        std::vector<uint8_t> png;
        ASSERT_TRUE(tools::encodePng(img, png));
        // The picture has to be encoded before it is scrambled, since the scrambling works in
        // place on the finished PNG bytes.
        tools::scramble(png, tools::kGameKey);
        write("pic.png", png);
        std::vector<uint8_t> bytes;
        std::string why;
        ASSERT_TRUE(baker::makeSound(m.entries[1], bytes, why)) << why;
        write("audio/a.wav", bytes);
        ASSERT_TRUE(baker::makeBody(m.entries[2], bytes, why)) << why;
        write("car1_1.plist", bytes);
    }
    void TearDown() override { fs::remove_all(root); }
    // An ASSERT in a helper leaves only the helper: a failed write is recorded as a failure, but
    // the calling test goes on.
    void write(const std::string& rel, const std::vector<uint8_t>& b) { ASSERT_TRUE(tools::writeFile((root / rel).string(), b)); }
    std::vector<std::string> problems() { return tools::checkResources(m, root.string()).problems; }
};

}  // namespace

TEST_F(CheckerFixture, ACompleteSetHasNoProblems) {
    const tools::CheckReport r = tools::checkResources(m, root.string());
    // The message is evaluated only when the check fails, so problems[0] is never read from an
    // empty list.
    EXPECT_TRUE(r.problems.empty()) << r.problems[0];
    EXPECT_EQ(r.filesChecked, 3);
}

TEST_F(CheckerFixture, EachDamageIsReported) {
    struct Case {
        const char* what;
        std::function<void(CheckerFixture&)> damage;
        const char* expect;
    };
    const Case cases[] = {
        {"picture removed", [](CheckerFixture& f) { fs::remove(f.root / "pic.png"); }, "pic.png: missing"},
        {"picture garbled", [](CheckerFixture& f) { f.write("pic.png", {1, 2, 3, 4, 5, 6, 7, 8, 9}); }, "pic.png: not decodable"},
        {"picture of another size",
         [](CheckerFixture& f) {
             std::vector<uint8_t> png;
             // 64 bytes are 4 x 4 pixels of 4 channels; the picture is valid, so its size is the
             // one thing that differs.
             tools::encodePng(tools::Image{4, 4, std::vector<uint8_t>(64, 9)}, png);
             f.write("pic.png", png);
         },
         "pic.png: is 4x4, manifest says 8x6"},
        {"sound cut short", [](CheckerFixture& f) { f.write("audio/a.wav", {'R', 'I', 'F', 'F'}); }, "audio/a.wav: not a RIFF WAVE"},
        {"body renamed",
         [](CheckerFixture& f) {
             std::vector<uint8_t> b;
             std::string why;
             // A copy, so the manifest still asks for car1 while the file written holds car2.
             tools::Entry e = f.m.entries[2];
             e.attrs["bodies"] = "car2";
             baker::makeBody(e, b, why);
             f.write("car1_1.plist", b);
         },
         "car1_1.plist: body car1 missing"},
        // Last: the words stay in the manifest for the cases after.
        {"words with a character no face has",
         [](CheckerFixture& f) { f.m.entries[0].attrs["zh"] = "升级 🚗"; },
         "pic.png: zh= text \"升级 🚗\" has no glyph for '🚗' (U+1F697) in DejaVu Sans Bold or Droid Sans Fallback"},
    };
    // Exactly one problem per case also shows that damage to one file raises nothing against the
    // other two.
    for (const auto& c : cases) {
        SetUp();
        c.damage(*this);
        const std::vector<std::string> p = problems();
        ASSERT_EQ(p.size(), 1u) << c.what;
        EXPECT_NE(p[0].find(c.expect), std::string::npos) << c.what << ": " << p[0];
    }
}

TEST_F(CheckerFixture, EveryNameInTheMissingLogIsAFailure) {
    write("missing.log", std::vector<uint8_t>{});
    EXPECT_TRUE(tools::checkMissingLog((root / "missing.log").string()).problems.empty());
    // The blank line and the CRLF ending are deliberate input: two names must come out, the second
    // without its carriage return.
    const std::string text = "saiche_9.png\n\nfonts/other.ttf\r\n";
    write("missing.log", std::vector<uint8_t>(text.begin(), text.end()));
    const auto p = tools::checkMissingLog((root / "missing.log").string()).problems;
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0], "saiche_9.png: reported missing by the engine");
    EXPECT_EQ(p[1], "fonts/other.ttf: reported missing by the engine");
    // A log that cannot be found counts as a problem itself, unlike the empty log above.
    EXPECT_EQ(tools::checkMissingLog((root / "nope.log").string()).problems.size(), 1u);
}
