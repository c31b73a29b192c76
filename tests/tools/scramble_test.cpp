// The scramble tool against an independent XOR of the same file, and its refusals.
#include <cstdlib>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "tools/common/ImageIo.h"
#include "tools/common/Scramble.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own directory, named from the process id and the test name, so test
// processes running side by side do not share files. TearDown also runs after a fatal assertion.
struct ScrambleTool : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("garage-scramble-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    int run(const std::string& args) {
        // The arguments reach the shell unquoted, so the paths in them must hold no spaces. The
        // tool's error text is dropped because the refusal tests provoke it on purpose.
        const std::string cmd = std::string("\"") + GARAGE_SCRAMBLE_TOOL + "\" " + args + " 2>/dev/null";
        const int rc = std::system(cmd.c_str());
        // system() returns a wait status, not the exit code. An abnormal end becomes -1, which
        // equals none of the expected codes 0, 1 and 2.
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    std::vector<uint8_t> read(const fs::path& p) {
        std::vector<uint8_t> b;
        EXPECT_TRUE(tools::readFile(p.string(), b)) << p;
        return b;
    }
};

std::vector<uint8_t> samplePicture() {
    // A real PNG when the baked set is there, otherwise random bytes of a similar size.
    std::vector<uint8_t> b;
    if (tools::readFile(std::string(GARAGE_RESOURCES_DIR) + "/720.png", b) && !b.empty()) return b;
    // The fixed seed makes the fallback bytes the same on each run.
    std::mt19937 rng(7);
    b.resize(50000);
    for (auto& x : b) x = uint8_t(rng());
    return b;
}

}  // namespace

TEST_F(ScrambleTool, OutputMatchesAnIndependentXorAndRoundTrips) {
    const std::vector<uint8_t> plain = samplePicture();
    ASSERT_TRUE(tools::writeFile((dir / "a.png").string(), plain));
    ASSERT_EQ(run("scramble --key 580937 " + (dir / "a.png").string() + " -o " + (dir / "b.png").string()), 0);

    std::vector<uint8_t> expected = plain;
    for (auto& x : expected) x ^= 0x49;
    const char tag[] = "dataencrypto";
    // Twelve bytes are appended, leaving out the array's terminating zero.
    expected.insert(expected.end(), tag, tag + 12);
    EXPECT_EQ(read(dir / "b.png"), expected);

    ASSERT_EQ(run("restore " + (dir / "b.png").string()), 0);  // in place, default key
    EXPECT_EQ(read(dir / "b.png"), plain);
}

TEST_F(ScrambleTool, RefusesToScrambleTwiceOrRestoreAPlainFile) {
    const std::vector<uint8_t> plain = samplePicture();
    const fs::path f = dir / "c.png";
    ASSERT_TRUE(tools::writeFile(f.string(), plain));
    EXPECT_EQ(run("restore " + f.string()), 1);
    // A refusal must leave the file untouched, not just return 1.
    EXPECT_EQ(read(f), plain);
    ASSERT_EQ(run("scramble " + f.string()), 0);
    const std::vector<uint8_t> once = read(f);
    // XOR with the same key undoes itself, so a second pass would bring the plain bytes back under
    // a tag.
    EXPECT_EQ(run("scramble " + f.string()), 1);
    EXPECT_EQ(read(f), once);
    // Exit code 2 stands for a missing argument or an absent input, apart from the 1 of a refusal.
    EXPECT_EQ(run("scramble"), 2);
    EXPECT_EQ(run("scramble " + (dir / "absent.png").string()), 2);
}

TEST(Scramble, OnlyTheKeysLowByteActsAndTheTagAloneRestoresToNothing) {
    std::vector<uint8_t> a = {1, 2, 3, 0x49, 0xff};
    std::vector<uint8_t> b = a;
    ASSERT_TRUE(tools::scramble(a, 580937));
    ASSERT_TRUE(tools::scramble(b, 0x49));
    EXPECT_EQ(a, b);
    // 0x49 XOR 0x49 is 0.
    EXPECT_EQ(a[3], 0);

    std::vector<uint8_t> tagOnly(tools::kScrambleTag, tools::kScrambleTag + 12);
    ASSERT_TRUE(tools::restore(tagOnly, tools::kGameKey));
    EXPECT_TRUE(tagOnly.empty());

    std::vector<uint8_t> shortFile = {1, 2, 3, 4, 5};
    // Five bytes cannot hold the twelve-byte tag, so restore returns false and keeps the length.
    EXPECT_FALSE(tools::restore(shortFile, tools::kGameKey));
    EXPECT_EQ(shortFile.size(), 5u);
}
