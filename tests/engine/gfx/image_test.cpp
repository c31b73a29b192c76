/*
 * Checks that pictures become plain four-byte RGBA pixels, whatever format they arrive in. Most
 * tests read a sample file into a string, pass it through decode, and compare single pixels; the
 * rest go through files in a temporary directory to cover loading by path, saving and the decode
 * hook. The log and the FileUtils instance are shared by the whole process, so the fixture clears
 * the log before each test and the hook test undoes its own setting.
 */
#include "engine/gfx/Image.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "support/TempDir.h"

using namespace engine;
using testing_io::readFile;
using testing_io::TempDir;

namespace {

const std::string kPictures = std::string(GARAGE_TEST_DATA) + "/engine/io/pictures/";

struct Pixel {
    int r, g, b, a;
};

// Rows are packed without padding: in a picture 4 wide, pixel (3, 1) starts at byte (1 × 4 + 3) ×
// 4 = 28. Nothing checks the bounds, so tests assert the picture's size before they read from it.
Pixel at(const Image& img, int x, int y) {
    const unsigned char* p = img.getData() + (size_t(y) * img.getWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void expectPixel(const Image& img, int x, int y, Pixel want, int tolerance = 0) {
    Pixel got = at(img, x, y);
    EXPECT_NEAR(got.r, want.r, tolerance) << x << "," << y;
    EXPECT_NEAR(got.g, want.g, tolerance) << x << "," << y;
    EXPECT_NEAR(got.b, want.b, tolerance) << x << "," << y;
    EXPECT_NEAR(got.a, want.a, tolerance) << x << "," << y;
}

// The RefPtr takes its own reference, and the release gives up the one from construction, which
// leaves the RefPtr as sole owner. The result of the init call is dropped on purpose: a failed
// decode still returns an image, which callers can test for emptiness.
RefPtr<Image> decode(const std::string& bytes) {
    RefPtr<Image> img(new Image());
    img->release();
    img->initWithImageData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return img;
}

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        logging::setEchoToStderr(false);
        logging::clear();
    }
};

TEST_F(ImageTest, PngDecodesToStraightRgbaRowsFromTheTop) {
    auto img = decode(readFile(kPictures + "rgba_4x2.png"));
    ASSERT_EQ(img->getWidth(), 4);
    ASSERT_EQ(img->getHeight(), 2);
    EXPECT_EQ(img->getDataLen(), 4u * 2 * 4);
    EXPECT_TRUE(img->hasAlpha());
    expectPixel(*img, 0, 0, {255, 0, 0, 255});
    // Premultiplied data would read 128 in all four channels here.
    expectPixel(*img, 3, 0, {255, 255, 255, 128});  // not premultiplied
    expectPixel(*img, 1, 1, {0, 0, 0, 0});
    expectPixel(*img, 2, 1, {10, 20, 30, 40});
    expectPixel(*img, 3, 1, {200, 100, 50, 255});
}

// The green palette entry keeps its colour even though its alpha is 0. A grey value is copied into
// red, green and blue, and alpha is filled with 255.
TEST_F(ImageTest, PaletteAndGreyPngsExpandToRgba) {
    auto pal = decode(readFile(kPictures + "palette_3x1.png"));
    ASSERT_EQ(pal->getWidth(), 3);
    EXPECT_TRUE(pal->hasAlpha());
    expectPixel(*pal, 0, 0, {255, 0, 0, 255});
    expectPixel(*pal, 1, 0, {0, 255, 0, 0});
    expectPixel(*pal, 2, 0, {0, 0, 255, 255});

    auto grey = decode(readFile(kPictures + "gray_2x2.png"));
    ASSERT_EQ(grey->getWidth(), 2);
    EXPECT_FALSE(grey->hasAlpha());
    expectPixel(*grey, 1, 0, {255, 255, 255, 255});
    expectPixel(*grey, 0, 1, {128, 128, 128, 255});
}

// JPEG is lossy, hence the tolerance of 12, and the samples sit well to either side of the middle
// so that blending between the two colours does not reach them.
TEST_F(ImageTest, JpegDecodesOpaque) {
    auto img = decode(readFile(kPictures + "red_blue_16x8.jpg"));
    ASSERT_EQ(img->getWidth(), 16);
    ASSERT_EQ(img->getHeight(), 8);
    EXPECT_FALSE(img->hasAlpha());
    expectPixel(*img, 2, 4, {230, 20, 20, 255}, 12);
    expectPixel(*img, 13, 4, {20, 20, 230, 255}, 12);
}

TEST_F(ImageTest, FormatComesFromTheBytesNotTheName) {
    TempDir dir;
    dir.write("really_png.jpg", readFile(kPictures + "rgba_4x2.png"));
    dir.write("really_jpeg.png", readFile(kPictures + "red_blue_16x8.jpg"));
    Image a, b;
    EXPECT_TRUE(a.initWithImageFile(dir.file("really_png.jpg")));
    EXPECT_EQ(a.getWidth(), 4);
    EXPECT_TRUE(b.initWithImageFile(dir.file("really_jpeg.png")));
    EXPECT_EQ(b.getWidth(), 16);
}

TEST_F(ImageTest, TruncatedOrGarbageBytesFailCleanly) {
    std::vector<std::string> bad;
    for (const char* name : {"rgba_4x2.png", "palette_3x1.png", "red_blue_16x8.jpg"}) {
        std::string bytes = readFile(kPictures + name);
        // The lengths run from nothing at all to a file lacking only its tail. The subtraction is
        // unsigned, so each sample must be longer than 13 bytes to be cut as intended.
        for (size_t keep : {size_t(0), size_t(3), size_t(8), size_t(20), bytes.size() / 2, bytes.size() - 13})
            bad.push_back(bytes.substr(0, keep));
        std::string flipped = bytes;
        // The first 40 bytes stay intact, so the format is still recognised and the failure has to
        // come from the damaged data further on.
        for (size_t i = 40; i < flipped.size(); i += 3) flipped[i] = static_cast<char>(~flipped[i]);
        bad.push_back(flipped);
    }
    bad.push_back("GIF89a not supported");
    bad.push_back(std::string(64, '\0'));
    for (size_t i = 0; i < bad.size(); ++i) {
        // Clearing on each turn lets the count below demand exactly one error line per bad input.
        logging::clear();
        auto img = decode(bad[i]);
        EXPECT_TRUE(img->isEmpty()) << "case " << i;
        EXPECT_EQ(img->getWidth(), 0) << "case " << i;
        EXPECT_EQ(img->getDataLen(), 0u) << "case " << i;
        EXPECT_EQ(logging::matching("[image] cannot decode").size(), 1u) << "case " << i;
    }
}

TEST_F(ImageTest, RawPixelsSaveAsPngAndReadBack) {
    const unsigned char rgba[] = {1, 2, 3, 4, 50, 60, 70, 255, 255, 0, 128, 0,
                                  9, 8, 7, 6, 90, 91, 92, 93,  0,   0, 0,   255};
    Image raw;
    ASSERT_TRUE(raw.initWithRawData(rgba, 3, 2));
    raw.getData()[0] = 11;  // writable in place
    TempDir dir;
    ASSERT_TRUE(raw.saveToFile(dir.file("out.png")));
    Image back;
    ASSERT_TRUE(back.initWithImageFile(dir.file("out.png")));
    ASSERT_EQ(back.getWidth(), 3);
    ASSERT_EQ(back.getHeight(), 2);
    EXPECT_EQ(back.getData()[0], 11);
    // Byte 0 was changed to 11 after loading, so the comparison covers the other 23 bytes,
    // including colours under low alpha that must survive unchanged.
    EXPECT_EQ(std::memcmp(back.getData() + 1, rgba + 1, sizeof rgba - 1), 0);
    EXPECT_FALSE(Image().saveToFile(dir.file("empty.png")));
}

// Works in place: if the last 12 bytes are the marker, it shortens the size by 12 and XORs the
// rest with the low byte of the key. Data without the marker is left as it is. The length test
// comes first because the size is unsigned and the marker is looked up from the end.
void unscramble(const std::string&, unsigned char* data, uint32_t* size, int key) {
    if (*size < 12 || std::memcmp(data + *size - 12, "dataencrypto", 12) != 0) return;
    *size -= 12;
    for (uint32_t i = 0; i < *size; ++i) data[i] ^= static_cast<unsigned char>(key & 0xFF);
}

TEST_F(ImageTest, FilesAreReadThroughTheDecodeHook) {
    TempDir dir;
    std::string bytes = readFile(kPictures + "rgba_4x2.png");
    // This matches the key given below: 580937 is 0x8DD49, whose low byte is 0x49.
    for (char& c : bytes) c = static_cast<char>(c ^ 0x49);
    dir.write("scrambled.png", bytes + "dataencrypto");
    FileUtils& files = FileUtils::getInstance();
    files.setDataDecodeFun(unscramble);
    files.setEnableDataCrypto("png", 580937);
    Image img;
    EXPECT_TRUE(img.initWithImageFile(dir.file("scrambled.png")));
    // The FileUtils instance outlives the test, so the hook has to be reset here. The same file
    // then fails to load, which shows that the first load depended on the hook.
    files.resetDataCrypto();
    EXPECT_EQ(img.getWidth(), 4);
    Image plain;
    EXPECT_FALSE(plain.initWithImageFile(dir.file("scrambled.png")));
}

}  // namespace
