/*
 * Checks the engine's one FileUtils object against real files: lookup through the resource root
 * and search folders, reads of absent files, decoding by file extension, and writing. That object,
 * the log and the missing-resource list outlive a single test, so the fixture resets them. The
 * decode tests put files made by scramble() in a temporary folder, make it the root, then set a
 * decode function and register an extension with a key, after which getContents passes matching
 * files through that function.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "support/TempDir.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/MissingResources.h"

using namespace engine;
using testing_io::TempDir;

namespace {

const std::string kData = std::string(GARAGE_TEST_DATA) + "/engine/io/";
// Twelve characters, but the array has 13 bytes with its terminator, so the decoders compare 12
// and not sizeof(kTag).
const char kTag[] = "dataencrypto";

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        logging::setEchoToStderr(false);
        logging::clear();
        clearMissingResources();
        files().resetDataCrypto();
    }
    void TearDown() override {
        files().resetDataCrypto();
        files().setResourceRoot("");
    }
    static FileUtils& files() { return FileUtils::getInstance(); }

    // Uses EXPECT_TRUE because the ASSERT macros do not compile in a function that returns a
    // value, so a failed read does not end the test.
    std::string contents(const std::string& name) {
        std::vector<unsigned char> out;
        EXPECT_TRUE(files().getContents(name, out)) << name;
        return std::string(out.begin(), out.end());
    }
};

TEST_F(FileUtilsTest, RootWinsOverAppendedFoldersAndFoldersAreSearchedInOrder) {
    files().setResourceRoot(kData + "root");
    files().addSearchPath("english");
    files().addSearchPath(kData + "root/chinese/");  // absolute form

    EXPECT_EQ(contents("both.txt"), "root copy");
    EXPECT_EQ(contents("only.txt"), "only in english");
    EXPECT_EQ(files().fullPathForFilename("only.txt"), kData + "root/english/only.txt");
    ASSERT_EQ(files().getSearchPaths().size(), 3u);
    EXPECT_EQ(files().getSearchPaths()[0], kData + "root/");

    EXPECT_EQ(files().fullPathForFilename("nowhere.txt"), "");
    EXPECT_FALSE(files().isFileExist("nowhere.txt"));
    EXPECT_FALSE(files().isFileExist("english"));  // a folder is not a file
    EXPECT_TRUE(files().isFileExist(kData + "root/chinese/only.txt"));

    // Setting the root again drops the appended folders.
    files().setResourceRoot(kData + "root");
    // only.txt lies in the language folders and not directly in the root, so it can no longer be
    // found.
    EXPECT_FALSE(files().isFileExist("only.txt"));
}

TEST_F(FileUtilsTest, MissingFilesReadAsEmptyAndAreReportedOnce) {
    files().setResourceRoot(kData + "root");
    // Starts filled, so the check below shows that a failed read clears the caller's buffer.
    std::vector<unsigned char> out{1, 2, 3};
    EXPECT_FALSE(files().getContents("absent.png", out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(files().getDataFromFile("absent.png").empty());
    EXPECT_EQ(files().getStringFromFile("absent.png"), "");
    EXPECT_EQ(missingResources(), std::vector<std::string>{"absent.png"});
    EXPECT_EQ(logging::matching("absent.png").size(), 1u);
}

// The decode function the tests register: the tag-and-XOR scheme, recording its calls.
struct DecodeCall {
    std::string name;
    uint32_t size;
    int key;
};
// Has no lock, so unscramble must run on one thread at a time; clear it before counting calls.
std::vector<DecodeCall> g_calls;

void unscramble(const std::string& name, unsigned char* data, uint32_t* size, int key) {
    g_calls.push_back({name, *size, key});
    // The size test must come first: with fewer than 12 bytes the comparison would start before
    // the buffer.
    if (*size < 12 || std::memcmp(data + *size - 12, kTag, 12) != 0) return;
    *size -= 12;
    for (uint32_t i = 0; i < *size; ++i) data[i] ^= static_cast<unsigned char>(key & 0xFF);
}

// XOR with the same byte undoes itself, so unscramble reverses this. With key 580937 the byte 0x89
// becomes 0x89 ^ 0x49 = 0xC0, and 0xC0 ^ 0x49 gives 0x89 back. The tag is appended unscrambled.
std::string scramble(const std::string& plain, int key) {
    std::string out = plain;
    for (char& c : out) c = static_cast<char>(c ^ (key & 0xFF));
    return out + kTag;
}

TEST_F(FileUtilsTest, DecodeHookFollowsTheExtensionTable) {
    TempDir dir;
    const int key = 580937;  // low byte 0x49
    const std::string plain = "\x89PNG picture bytes";
    dir.write("pic.png", scramble(plain, key));
    dir.write("PIC.PNG", scramble(plain, key));
    dir.write("plain.png", plain);
    dir.write("sheet.plist", scramble("<plist/>", key));
    dir.write("tag_only.png", kTag);
    dir.write("short.png", "12345");
    dir.write("noext", scramble(plain, key));
    dir.write("a.b.png", scramble(plain, key));
    files().setResourceRoot(dir.path());
    files().setDataDecodeFun(unscramble);
    files().setEnableDataCrypto("png", key);

    struct Case {
        const char* name;
        std::string expected;
        // Whether the hook must run, which is separate from whether bytes change: plain.png has a
        // registered extension but no tag, so unscramble is called and leaves it alone. PIC.PNG
        // shows that case matters in the extension.
        bool called;
    } cases[] = {
        {"pic.png", plain, true},
        {"a.b.png", plain, true},
        {"PIC.PNG", scramble(plain, key), false},
        {"plain.png", plain, true},
        {"sheet.plist", scramble("<plist/>", key), false},
        {"tag_only.png", "", true},
        {"short.png", "12345", true},
        {"noext", scramble(plain, key), false},
    };
    for (const auto& c : cases) {
        g_calls.clear();
        EXPECT_EQ(contents(c.name), c.expected) << c.name;
        ASSERT_EQ(g_calls.size(), c.called ? 1u : 0u) << c.name;
        if (c.called) {
            EXPECT_EQ(g_calls[0].name, c.name);  // the name as requested, not the full path
            EXPECT_EQ(g_calls[0].key, key);
        }
    }

    // Registering again replaces the key; a wrong key gives different bytes.
    files().setEnableDataCrypto("png", 0x10);
    // The tag does not depend on the key, so it is still cut off, but the first byte becomes 0xC0
    // ^ 0x10 = 0xD0 instead of 0x89.
    EXPECT_NE(contents("pic.png"), plain);
    files().setEnableDataCrypto("png", key);
    EXPECT_EQ(contents("pic.png"), plain);

    // No function set: nothing is decoded even for a registered extension.
    files().setDataDecodeFun(nullptr);
    EXPECT_EQ(contents("pic.png"), scramble(plain, key));
}

// For the three bytes of "abc" this reports 103; the reader must not believe a size above the one
// it passed in.
void claimsMoreThanItHas(const std::string&, unsigned char*, uint32_t* size, int) {
    *size += 100;
}

TEST_F(FileUtilsTest, DecodeHookCannotGrowTheBuffer) {
    TempDir dir;
    dir.write("x.png", "abc");
    files().setResourceRoot(dir.path());
    files().setDataDecodeFun(claimsMoreThanItHas);
    files().setEnableDataCrypto("png", 1);
    EXPECT_EQ(contents("x.png"), "abc");
}

// Works as unscramble does but leaves out g_calls, whose push_back from several threads would be a
// data race.
void unscrambleQuietly(const std::string&, unsigned char* data, uint32_t* size, int key) {
    if (*size < 12 || std::memcmp(data + *size - 12, kTag, 12) != 0) return;
    *size -= 12;
    for (uint32_t i = 0; i < *size; ++i) data[i] ^= static_cast<unsigned char>(key & 0xFF);
}

TEST_F(FileUtilsTest, DecodeHookRunsOnAnyThread) {
    TempDir dir;
    std::string plain(4096, 'q');
    dir.write("big.jpg", scramble(plain, 7));
    files().setResourceRoot(dir.path());
    files().setDataDecodeFun(unscrambleQuietly);
    files().setEnableDataCrypto("jpg", 7);
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so the counters need no lock.
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                std::vector<unsigned char> out;
                if (files().getContents("big.jpg", out) && std::string(out.begin(), out.end()) == plain)
                    ++good[t];
            }
        });
    // The joins must come before good is read and before the locals captured by reference go away.
    for (auto& th : threads) th.join();
    EXPECT_EQ(good, std::vector<int>(4, 50));
}

TEST_F(FileUtilsTest, WritablePathIsCreatedAndWritesReplaceWholeFiles) {
    TempDir dir;
    files().setWritablePath(dir.file("nested/save"));
    std::string path = files().getWritablePath();
    EXPECT_EQ(path, dir.file("nested/save/"));
    EXPECT_TRUE(std::filesystem::is_directory(path));

    std::vector<unsigned char> bytes{'h', 'i'};
    ASSERT_TRUE(files().writeDataToFile(bytes, path + "f.bin"));
    // Shorter than the first write, so reading back exactly "x" shows that nothing of "hi"
    // remains.
    ASSERT_TRUE(files().writeDataToFile({'x'}, path + "f.bin"));
    EXPECT_EQ(testing_io::readFile(path + "f.bin"), "x");
    EXPECT_FALSE(std::filesystem::exists(path + "f.bin.tmp"));
    EXPECT_FALSE(files().writeDataToFile(bytes, dir.file("no/such/folder/f.bin")));
}

}  // namespace
