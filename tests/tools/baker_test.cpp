// The baker run on small manifests: words with a character that no face has stop the bake,
// each named with its entry, its language folder, its text and the character; words whose
// digits and letters come from the Latin face inside Chinese text bake.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct BakerTool : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("garage-baker-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Bakes `manifest` into dir/out; the exit code, with the standard error in `errors`.
    int bake(const std::string& manifest, std::string& errors) {
        std::ofstream(dir / "test.manifest") << manifest;
        const std::string cmd = std::string("\"") + GARAGE_BAKER_TOOL + "\" --jobs 2 --manifest \"" +
                                (dir / "test.manifest").string() + "\" --out \"" + (dir / "out").string() +
                                "\" 2>&1 >/dev/null";
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return -1;
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) errors += buf;
        const int rc = ::pclose(p);
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
};

}  // namespace

TEST_F(BakerTool, ACharacterNoFaceHasFailsTheBakeNamingTheFrameTheTextAndTheCharacter) {
    const std::string manifest =
        "sheet language format=3 dir=lang\n"
        "frame xinxikuang_3_1.png sheet=language art=button icon=coin zh=\"升级 500\" en=\"UP 500\" size=170x40\n"
        "frame xinxikuang_3_2.png sheet=language art=button icon=coin zh=\"升级 🚗\" en=\"UP 1000\" size=170x40\n"
        "file saiche_1_4.png dir=lang size=140x48 art=label zh=免费 en=\"FREE 🚗\"\n"
        "charmap dd_4.png cell=32x44 first=0 glyphs=0123456789🚗\n";
    std::string errors;
    EXPECT_EQ(bake(manifest, errors), 1);
    const char* const expected[] = {
        ("baker: line 3 xinxikuang_3_2.png: chinese: text \"升级 🚗\" has no glyph for '🚗' (U+1F697) in DejaVu Sans Bold "
         "or Droid Sans Fallback\n"),
        "baker: line 4 saiche_1_4.png: english: text \"FREE 🚗\" has no glyph for '🚗' (U+1F697)",
        "baker: line 5 dd_4.png: text \"🚗\" has no glyph for '🚗' (U+1F697)",
    };
    for (const char* line : expected) EXPECT_NE(errors.find(line), std::string::npos) << line << "\nin:\n" << errors;
    // Each fault once, and nothing said of the words every face covers.
    size_t lines = 0;
    for (char c : errors) lines += c == '\n';
    EXPECT_EQ(lines, 3u) << errors;
}

TEST_F(BakerTool, DigitsAndLettersInsideChineseWordsBake) {
    std::string errors;
    EXPECT_EQ(bake("file tankuang_gai_1.png dir=lang size=460x200 art=label icon=coin zh=金币不足|看视频领500金币！ "
                   "en=\"Not enough coins|Watch a video for 500\"\n",
                   errors),
              0)
        << errors;
    EXPECT_TRUE(fs::exists(dir / "out/chinese/tankuang_gai_1.png"));
    EXPECT_TRUE(fs::exists(dir / "out/english/tankuang_gai_1.png"));
}
