/*
 * Checks the picture decoder first as a plain function on byte buffers, then registered with
 * FileUtils, where whole-file reads and texture loads pass through it. The helpers produce the
 * stored form: xorred scrambles the bytes with one key byte, and withTag then appends the plain
 * end tag. Decoding goes the other way: it finds the tag, cuts it off by lowering the size and
 * restores the rest in place. The registration is shared by the whole process, so the fixture sets
 * it before each file test and resets it afterwards.
 */
#include <fstream>
#include <thread>

#include "app/DataDecode.h"
#include "engine/base/Log.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/TextureCache.h"
#include "engine/io/MissingResources.h"
#include "support/TempStore.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// XOR with the same byte undoes itself, so this one helper makes input that the decoder must turn
// back into the original.
Bytes xorred(Bytes b, unsigned char k) {
    for (auto& c : b) c ^= k;
    return b;
}

Bytes withTag(Bytes b) {
    b.insert(b.end(), kDataEncryptoTag, kDataEncryptoTag + kDataEncryptoTagSize);
    return b;
}

// The size goes in as the stored length and comes back as the decoded one, so the buffer is cut to
// it afterwards.
Bytes decoded(Bytes b, int key) {
    uint32_t size = static_cast<uint32_t>(b.size());
    wex_DataDecodeFun("x.png", b.data(), &size, key);
    b.resize(size);
    return b;
}

TEST(DataDecode, RestoresEveryLengthAndUsesOnlyTheKeysLowByte) {
    // Short lengths and lengths around the 64-byte steps; keys that share their low byte.
    const size_t lengths[] = {0, 1, 2, 7, 8, 15, 16, 17, 31, 63, 64, 65, 127, 128, 129, 1000};
    // All three keys end in the byte 0xa5; for -91 that is 256 - 91 = 165. The data is scrambled
    // with 0xa5 alone, so using any higher key bits would break the comparison.
    for (int key : {0xa5, 0x1234a5, -91}) {
        for (size_t n : lengths) {
            SCOPED_TRACE("key " + std::to_string(key) + " length " + std::to_string(n));
            Bytes plain(n);
            // The pattern repeats only after 256 bytes (i = 7 gives 270, stored as 14), so bytes
            // moved or skipped at a 64-byte step would be noticed.
            for (size_t i = 0; i < n; ++i) plain[i] = static_cast<unsigned char>(i * 37 + 11);
            EXPECT_EQ(decoded(withTag(xorred(plain, 0xa5)), key), plain);
        }
    }
}

TEST(DataDecode, LeavesUntaggedAndShortBuffersAlone) {
    // The tag counts only as the very last bytes; with one character after it, the buffer is
    // ordinary data.
    const Bytes tagNotAtEnd = bytesOf("dataencrypto!");
    EXPECT_EQ(decoded(tagNotAtEnd, 7), tagNotAtEnd);
    const Bytes almostTag = bytesOf("xxdataencryptO");
    EXPECT_EQ(decoded(almostTag, 7), almostTag);
    const Bytes five = bytesOf("crypt");
    EXPECT_EQ(decoded(five, 7), five);
    EXPECT_EQ(decoded(Bytes{}, 7), Bytes{});
    // One letter short of the tag: comparing a full tag's length back from the end would start
    // before the buffer.
    const Bytes eleven = bytesOf("ataencrypto");
    EXPECT_EQ(decoded(eleven, 7), eleven);
}

class DataDecodeFileTest : public TempStoreTest {
protected:
    void SetUp() override {
        TempStoreTest::SetUp();
        m_previousRoot = engine::FileUtils::getInstance().getResourceRoot();
        engine::FileUtils::getInstance().setResourceRoot(m_dir);
        wex_RegisterDataDecode();
    }
    void TearDown() override {
        engine::FileUtils::getInstance().resetDataCrypto();
        engine::FileUtils::getInstance().setResourceRoot(m_previousRoot);
        TempStoreTest::TearDown();
    }
    void write(const std::string& name, const Bytes& b) {
        std::ofstream(m_dir + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    static Bytes read(const std::string& name) {
        Bytes out;
        // The read itself must succeed even when the decoded result is empty, as for the file that
        // holds nothing but the tag.
        EXPECT_TRUE(engine::FileUtils::getInstance().getContents(name, out)) << name;
        return out;
    }
    std::string m_previousRoot;
};

// The decoder uses only this byte of the key, so it is enough to scramble the test files.
const unsigned char kLowByte = kDataEncryptoKey & 0xff;

TEST_F(DataDecodeFileTest, WholeFileReadsRestoreOnlyTaggedPngAndJpg) {
    const Bytes picture = bytesOf("\x89PNG\r\n\x1a\n some picture bytes");
    const Bytes scrambled = withTag(xorred(picture, kLowByte));
    const Bytes tagOnly = withTag({});
    struct Case {
        const char* name;
        Bytes stored;
        Bytes expected;
    };
    const Case cases[] = {
        {"a.png", scrambled, picture},
        {"b.jpg", scrambled, picture},
        {"dir.png.jpg", scrambled, picture},
        {"c.PNG", scrambled, scrambled},      // extensions match exactly
        {"d.jpeg", scrambled, scrambled},     // not registered
        {"e.plist", scrambled, scrambled},    // data files are never decoded
        {"noextension", scrambled, scrambled},
        {"plain.png", picture, picture},
        {"tag.png", tagOnly, Bytes{}},
        {"five.png", bytesOf("crypt"), bytesOf("crypt")},
    };
    for (const Case& c : cases) write(c.name, c.stored);
    for (const Case& c : cases) EXPECT_EQ(read(c.name), c.expected) << c.name;
}

TEST_F(DataDecodeFileTest, ReadsOnOtherThreadsAreRestoredToo) {
    Bytes picture(100000);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<unsigned char>(i * 7);
    write("big.png", withTag(xorred(picture, kLowByte)));
    std::vector<Bytes> results(4);
    std::vector<std::thread> readers;
    // Each thread writes to its own element, and the vector already has its final size, so the
    // references stay valid until the joins.
    for (auto& r : results) readers.emplace_back([&r] { r = engine::FileUtils::getInstance().getDataFromFile("big.png"); });
    for (auto& t : readers) t.join();
    for (const auto& r : results) EXPECT_EQ(r, picture);
}

// A scrambled picture cut short loses its end tag, so it is never restored; it is still a
// picture that was cut, and is reported as such (once), not as something unknown.
TEST_F(DataDecodeFileTest, ATruncatedScrambledPictureIsReportedAsTruncated) {
    std::vector<unsigned char> rgba(16 * 16 * 4, 200);
    engine::RefPtr<engine::Image> image(new engine::Image());
    // The new image starts with one reference and the RefPtr adds its own; releasing the first
    // leaves the RefPtr as sole owner.
    image->release();
    ASSERT_TRUE(image->initWithRawData(rgba.data(), 16, 16));
    ASSERT_TRUE(image->saveToFile(m_dir + "/source.png"));
    Bytes png;
    {
        std::ifstream in(m_dir + "/source.png", std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(png.size(), 40u);
    const Bytes scrambled = withTag(xorred(png, kLowByte));
    // The tag takes up only the last 12 bytes of more than 52, so the first half holds none of it
    // and stays scrambled when read.
    const Bytes half(scrambled.begin(), scrambled.begin() + static_cast<long>(scrambled.size() / 2));
    const Bytes halfPayload(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    write("whole.png", scrambled);
    write("cut.png", half);                                         // the tag went with the end
    // Here the picture is cut before it is scrambled and tagged, so decoding succeeds and the
    // damage shows only when the picture is parsed.
    write("cut-inside.png", withTag(xorred(halfPayload, kLowByte)));  // tagged, picture cut
    write("noise.png", bytesOf("not a picture at all, scrambled or not"));

    engine::logging::setEchoToStderr(false);
    engine::logging::clear();
    engine::clearMissingResources();
    auto* cache = engine::TextureCache::getInstance();
    EXPECT_NE(cache->addImage("whole.png"), nullptr);
    const std::pair<const char*, const char*> cases[] = {
        {"cut.png", "truncated scrambled picture"},
        {"cut-inside.png", "truncated"},
        {"noise.png", "neither PNG nor JPEG"},
    };
    for (const auto& [name, reason] : cases) {
        EXPECT_EQ(cache->addImage(name), nullptr) << name;
        EXPECT_EQ(cache->addImage(name), nullptr) << name;  // asked again: no second line
        EXPECT_NE(engine::missingResourceReason(name).find(reason), std::string::npos)
            << name << ": " << engine::missingResourceReason(name);
        EXPECT_EQ(engine::logging::matching(std::string("'") + name + "'").size(), 1u) << name;
    }
    // The list of missing resources is shared, so these expected failures must not remain for a
    // later test that wants it empty.
    engine::clearMissingResources();
}

}  // namespace
