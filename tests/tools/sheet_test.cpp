// Sheets as the engine's loader reads them: frames rebuilt from the texture and the plist
// (trim rectangle, offset, clockwise rotation) must give back the original pictures.
#include <gtest/gtest.h>

#include <algorithm>

#include "tools/baker/Sheets.h"
#include "tools/common/ImageIo.h"
#include "tools/common/Plist.h"
#include "tools/common/Scramble.h"

namespace {

// A picture with transparent borders whose every pixel differs from its neighbours, so a
// frame put back turned or shifted cannot match.
tools::Image pattern(int w, int h, int border, int seed) {
    tools::Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(size_t(w) * h * 4, 0);
    for (int y = border; y < h - border; ++y)
        for (int x = border + 1; x < w - border; ++x) {
            uint8_t* p = img.rgba.data() + (size_t(y) * w + x) * 4;
            p[0] = uint8_t(x * 7 + seed);
            p[1] = uint8_t(y * 5);
            p[2] = uint8_t(x * y + seed);
            p[3] = 255;
        }
    return img;
}

// Rebuilds one frame at its source size from a parsed sheet, the way a loader must.
tools::Image rebuild(const tools::PlistValue& fd, int format, const tools::Image& tex, bool* rotatedOut = nullptr) {
    double x, y, w, h, sw, sh, ox, oy;
    EXPECT_TRUE(tools::parseRect(fd.str(format == 3 ? "textureRect" : "frame"), x, y, w, h));
    EXPECT_TRUE(tools::parsePair(fd.str(format == 3 ? "spriteSourceSize" : "sourceSize"), sw, sh));
    EXPECT_TRUE(tools::parsePair(fd.str(format == 3 ? "spriteOffset" : "offset"), ox, oy));
    const tools::PlistValue* rot = fd.find(format == 3 ? "textureRotated" : "rotated");
    const bool rotated = rot && rot->flag;
    if (rotatedOut) *rotatedOut = rotated;
    // Where the trimmed rectangle sits in the source: from the offset (y up).
    const int sx = int((sw - w) / 2 + ox), sy = int((sh - h) / 2 - oy);
    if (format == 2) {
        double cx, cy, cw, ch;
        EXPECT_TRUE(tools::parseRect(fd.str("sourceColorRect"), cx, cy, cw, ch));
        EXPECT_EQ(int(cx), sx);
        EXPECT_EQ(int(cy), sy);
        EXPECT_EQ(cw, w);
        EXPECT_EQ(ch, h);
    }
    tools::Image out;
    out.width = int(sw);
    out.height = int(sh);
    out.rgba.assign(size_t(out.width) * out.height * 4, 0);
    for (int j = 0; j < int(h); ++j)
        for (int i = 0; i < int(w); ++i) {
            // Stored turned clockwise: the frame's top row is the region's rightmost column.
            const int tx = rotated ? int(x) + int(h) - 1 - j : int(x) + i;
            const int ty = rotated ? int(y) + i : int(y) + j;
            const uint8_t* s = tex.rgba.data() + (size_t(ty) * tex.width + tx) * 4;
            uint8_t* d = out.rgba.data() + (size_t(sy + j) * out.width + sx + i) * 4;
            std::copy(s, s + 4, d);
        }
    return out;
}

// Transparent pixels carry no colour that matters.
bool samePicture(const tools::Image& a, const tools::Image& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        if (a.rgba[i + 3] != b.rgba[i + 3]) return false;
        if (a.rgba[i + 3] != 0 && !std::equal(a.rgba.begin() + i, a.rgba.begin() + i + 3, b.rgba.begin() + i)) return false;
    }
    return true;
}

}  // namespace

TEST(Sheet, FramesRebuiltFromEitherFormatMatchTheOriginals) {
    for (int format : {2, 3}) {
        std::vector<baker::SheetFrame> frames = {
            {"tall.png", pattern(61, 130, 9, 1), true},       // trimmed and turned
            {"wide.png", pattern(200, 40, 0, 2), true},       // neither
            {"odd.png", pattern(33, 21, 4, 3), true},         // odd borders: offsets stay whole
            {"empty.png", tools::Image{8, 8, std::vector<uint8_t>(256, 0)}, true},
        };
        const baker::PackedSheet sheet = baker::packSheet(frames, format, "t.png");
        EXPECT_GE(sheet.rotated, 1);
        EXPECT_GE(sheet.trimmed, 2);
        tools::PlistValue root;
        std::string why;
        ASSERT_TRUE(tools::parsePlist(sheet.plist, root, &why)) << why;
        const tools::PlistValue* meta = root.find("metadata");
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->num("format"), format);
        EXPECT_EQ(meta->str("textureFileName"), "t.png");
        for (const auto& f : frames) {
            const tools::PlistValue* fd = root.find("frames")->find(f.name);
            ASSERT_NE(fd, nullptr) << f.name;
            bool rotated = false;
            EXPECT_TRUE(samePicture(rebuild(*fd, format, sheet.texture, &rotated), f.image)) << "format " << format << " " << f.name;
            if (f.name == "tall.png") {
                EXPECT_TRUE(rotated);
            }
        }
    }
}

TEST(Sheet, BakedSheetTexturesAreScrambledAndTheirFramesMatchTheFileTwins) {
    if (!GARAGE_BAKE_ON) GTEST_SKIP() << "built without the baked set";
    const std::string root = GARAGE_RESOURCES_DIR;
    tools::PlistValue plist;
    std::string why;
    ASSERT_TRUE(tools::loadPlist(root + "/jihe.plist", plist, &why)) << why;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(tools::readFile(root + "/jihe.png", bytes));
    EXPECT_TRUE(tools::isScrambled(bytes));
    ASSERT_TRUE(tools::restore(bytes, tools::kGameKey));
    tools::Image tex;
    ASSERT_TRUE(tools::decodePng(bytes, tex));
    // The body frames are baked a second time as the files the paint reads.
    for (int car = 1; car <= 4; ++car) {
        const std::string name = std::to_string(car) + "bisai_1_1.png";
        const tools::PlistValue* fd = plist.find("frames")->find(name);
        ASSERT_NE(fd, nullptr) << name;
        std::vector<uint8_t> fileBytes;
        ASSERT_TRUE(tools::readFile(root + "/game/" + name, fileBytes));
        tools::restore(fileBytes, tools::kGameKey);
        tools::Image file;
        ASSERT_TRUE(tools::decodePng(fileBytes, file));
        EXPECT_TRUE(samePicture(rebuild(*fd, 2, tex), file)) << name;
    }
    // The language sheet is format 3 in both folders; only the Chinese texture is scrambled.
    for (const char* lang : {"chinese", "english"}) {
        tools::PlistValue lp;
        ASSERT_TRUE(tools::loadPlist(root + "/" + lang + "/language.plist", lp, &why)) << why;
        EXPECT_EQ(lp.find("metadata")->num("format"), 3);
        EXPECT_NE(lp.find("frames")->find("goumai_3.png"), nullptr);
        ASSERT_TRUE(tools::readFile(root + "/" + lang + "/language.png", bytes));
        EXPECT_EQ(tools::isScrambled(bytes), std::string(lang) == "chinese");
    }
}

TEST(Sheet, EveryRegionIsRingedByItsOwnEdgePixels) {
    // Opaque frames, one turned: the texel just outside a region, on every side and at the
    // corners, repeats the nearest texel inside it, so linear filtering at a frame's edge
    // never mixes in the transparent gap between regions.
    auto opaque = [](int w, int h, int seed) {
        tools::Image img = pattern(w, h, 0, seed);
        for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
        return img;
    };
    std::vector<baker::SheetFrame> frames = {
        {"tile.png", opaque(120, 40, 1), true},
        {"tall.png", opaque(30, 90, 2), true},
        {"small.png", opaque(5, 7, 3), true},
    };
    for (int format : {2, 3}) {
        const baker::PackedSheet sheet = baker::packSheet(frames, format, "t.png");
        tools::PlistValue root;
        ASSERT_TRUE(tools::parsePlist(sheet.plist, root, nullptr));
        const tools::Image& tex = sheet.texture;
        auto texel = [&](int x, int y) { return tex.rgba.data() + (size_t(y) * tex.width + x) * 4; };
        for (const auto& f : frames) {
            const tools::PlistValue* fd = root.find("frames")->find(f.name);
            ASSERT_NE(fd, nullptr);
            double x, y, w, h;
            ASSERT_TRUE(tools::parseRect(fd->str(format == 3 ? "textureRect" : "frame"), x, y, w, h));
            const tools::PlistValue* rot = fd->find(format == 3 ? "textureRotated" : "rotated");
            if (rot && rot->flag) std::swap(w, h);
            const int x0 = int(x), y0 = int(y), x1 = int(x + w) - 1, y1 = int(y + h) - 1;
            ASSERT_GE(x0, 1);
            ASSERT_GE(y0, 1);
            ASSERT_LT(x1 + 1, tex.width);
            ASSERT_LT(y1 + 1, tex.height);
            for (int ty = y0 - 1; ty <= y1 + 1; ++ty)
                for (int tx = x0 - 1; tx <= x1 + 1; ++tx) {
                    if (tx >= x0 && tx <= x1 && ty >= y0 && ty <= y1) continue;
                    const int ix = std::clamp(tx, x0, x1), iy = std::clamp(ty, y0, y1);
                    ASSERT_TRUE(std::equal(texel(tx, ty), texel(tx, ty) + 4, texel(ix, iy)))
                        << "format " << format << " " << f.name << " at " << tx << "," << ty;
                }
        }
    }
}
