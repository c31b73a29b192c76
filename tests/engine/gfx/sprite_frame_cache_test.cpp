/*
 * Loads sprite sheets from the test data into the shared sprite frame cache and checks the frames
 * looked up by name: their rectangles, rotation, offsets, original sizes and textures. The frame
 * cache, texture cache, log and missing-resource list outlive a single test, so the fixture
 * empties them before each one; the exact counts and lists expected below depend on that. Sheets
 * that cannot be loaded and frames that cannot be found are checked through return values, log
 * lines and the missing-resource list together. The last test covers ownership: a frame that is
 * still held keeps its texture after both caches are emptied.
 */
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/TextureCache.h"
#include "engine/io/FileUtils.h"
#include "engine/io/MissingResources.h"

using namespace engine;

namespace {

const std::string kData = std::string(GARAGE_TEST_DATA) + "/engine/io/";

class SpriteFrameCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        logging::setEchoToStderr(false);
        logging::clear();
        clearMissingResources();
        // The bare file names in the tests are looked up under this folder.
        FileUtils::getInstance().setResourceRoot(kData + "sheets");
        frames()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
    }
    void TearDown() override {
        frames()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance().setResourceRoot("");
    }
    static SpriteFrameCache* frames() { return SpriteFrameCache::getInstance(); }
    // Uses the lookup without a requester, which reports nothing, so probing for an absent frame
    // leaves the missing-resource list alone.
    static SpriteFrame* frame(const std::string& name) { return frames()->getSpriteFrameByName(name); }
};

TEST_F(SpriteFrameCacheTest, Format2ReadsRotatedAndTrimmedFrames) {
    ASSERT_TRUE(frames()->addSpriteFramesWithFile("sheet_f2.plist"));
    EXPECT_TRUE(frames()->isSpriteFramesWithFileLoaded("sheet_f2.plist"));

    SpriteFrame* up = frame("upright.png");
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->getRect(), Rect(2, 4, 10, 6));
    EXPECT_FALSE(up->isRotated());
    EXPECT_EQ(up->getOffset(), Vec2(1, -2));
    EXPECT_EQ(up->getOriginalSize(), Size(14, 12));
    EXPECT_EQ(up->getTexture()->getPixelsWide(), 64);

    SpriteFrame* turned = frame("turned.png");
    ASSERT_NE(turned, nullptr);
    EXPECT_TRUE(turned->isRotated());
    // The two rectangles share their origin but swap their sides: 10 x 6 as drawn upright, 6 x 10
    // as stored in the texture.
    EXPECT_EQ(turned->getRect(), Rect(20, 4, 10, 6));         // upright size
    EXPECT_EQ(turned->getTextureRect(), Rect(20, 4, 6, 10));  // pixels it covers
    EXPECT_EQ(turned->getTexture(), up->getTexture());

    // Turned, it fits at the right edge; upright it would not.
    ASSERT_NE(frame("edge_turned.png"), nullptr);
    // The texture is 64 wide and 54 + 10 = 64 just fits. With the upright width of 20 it would end
    // at 74 and be skipped, so the bounds check has to use the turned size.
    EXPECT_EQ(frame("edge_turned.png")->getTextureRect(), Rect(54, 0, 10, 20));
    // One bad frame is left out and logged, while the rest of its sheet still loads.
    EXPECT_EQ(frame("outside.png"), nullptr);
    EXPECT_EQ(logging::matching("[sheet] 'sheet_f2.plist': skipped 1 frame").size(), 1u);
    EXPECT_EQ(frames()->getSpriteFrameCount(), 3u);
}

TEST_F(SpriteFrameCacheTest, Format3ReadsAliasesAndFindsItsTextureBesideTheSheet) {
    ASSERT_TRUE(frames()->addSpriteFramesWithFile("sheet_f3.plist"));
    SpriteFrame* a = frame("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getTexture()->getPath(), kData + "sheets/sub/other.png");
    EXPECT_EQ(a->getRect(), Rect(1, 2, 8, 4));
    EXPECT_TRUE(a->isRotated());
    EXPECT_EQ(a->getOffset(), Vec2(0.5f, -1));
    EXPECT_EQ(a->getOriginalSize(), Size(9, 6));
    // An alias is a second name for the same frame object, not a copy.
    EXPECT_EQ(frame("a_alias.png"), a);
    ASSERT_NE(frame("b.png"), nullptr);
    EXPECT_FALSE(frame("b.png")->isRotated());
    // A frame knows its name, so a sprite made from the frame object knows its picture.
    EXPECT_EQ(a->getName(), "a.png");
    EXPECT_EQ(Sprite::createWithSpriteFrame(frame("b.png"))->getResourceName(), "b.png");

    // Removal goes by name: the alias keeps its entry, and with it the frame.
    frames()->removeSpriteFrameByName("a.png");
    EXPECT_EQ(frame("a.png"), nullptr);
    EXPECT_NE(frame("a_alias.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, Formats0And1WithATextureGivenByTheCaller) {
    // The second argument names the texture. Without it this sheet falls back on sheet_f1.png,
    // which does not exist, as the failure test below relies on.
    ASSERT_TRUE(frames()->addSpriteFramesWithFile("sheet_f1.plist", "sheet.png"));
    SpriteFrame* one = frame("one.png");
    ASSERT_NE(one, nullptr);
    EXPECT_FALSE(one->isRotated());  // format 1 has no rotation
    EXPECT_EQ(one->getRect(), Rect(0, 0, 16, 8));
    EXPECT_EQ(one->getOffset(), Vec2(2, 3));
    EXPECT_EQ(one->getOriginalSize(), Size(20, 14));

    // Frames of a second sheet are added beside those already cached, and both sheets can use the
    // same texture.
    ASSERT_TRUE(frames()->addSpriteFramesWithFile("sheet_f0.plist", "sheet.png"));
    SpriteFrame* zero = frame("zero.png");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->getRect(), Rect(4, 5, 6, 7));
    EXPECT_EQ(zero->getOffset(), Vec2(1.5f, -0.5f));
    EXPECT_EQ(zero->getOriginalSize(), Size(12, 9));
}

TEST_F(SpriteFrameCacheTest, FailuresAddNothingAndSayWhy) {
    EXPECT_FALSE(frames()->addSpriteFramesWithFile("absent.plist"));
    EXPECT_FALSE(frames()->addSpriteFramesWithFile("sheet_f1.plist"));  // no sheet_f1.png
    // A sheet that failed for want of its texture is not marked as loaded.
    EXPECT_FALSE(frames()->isSpriteFramesWithFileLoaded("sheet_f1.plist"));
    EXPECT_FALSE(frames()->addSpriteFramesWithFile("sheet_f2.plist", "absent.png"));
    // True means that the file was read, not that it gave any frames; here only the log and the
    // frame count show that nothing was added.
    EXPECT_TRUE(frames()->addSpriteFramesWithFile("bad_format.plist"));  // readable, but no frames
    EXPECT_EQ(logging::matching("unsupported format 7").size(), 1u);
    EXPECT_EQ(frames()->getSpriteFrameCount(), 0u);
    // The list keeps the order of the requests. The sheet with the unsupported format adds no
    // entry, since no file was missing.
    EXPECT_EQ(missingResources(), (std::vector<std::string>{"absent.plist", "sheet_f1.png", "absent.png"}));
}

TEST_F(SpriteFrameCacheTest, MissingFramesAreReportedOnceWithTheirRequester) {
    EXPECT_EQ(frames()->getSpriteFrameByName("ghost.png"), nullptr);  // silent form
    EXPECT_TRUE(missingResources().empty());
    EXPECT_EQ(frames()->getSpriteFrameByName("ghost.png", "GameScene"), nullptr);
    // The repeated request returns null again but adds neither a second entry nor a second log
    // line.
    EXPECT_EQ(frames()->getSpriteFrameByName("ghost.png", "GameScene"), nullptr);
    EXPECT_EQ(missingResources(), std::vector<std::string>{"ghost.png"});
    EXPECT_EQ(logging::matching("[missing] sprite frame 'ghost.png' (asked by GameScene)").size(), 1u);
}

TEST_F(SpriteFrameCacheTest, FramesKeepTheirTextureAfterTheCacheDropsIt) {
    ASSERT_TRUE(frames()->addSpriteFramesWithFile("sheet_f2.plist"));
    // This reference keeps the frame alive once the cache lets go, and the frame in turn keeps its
    // texture. A plain pointer would not do that.
    RefPtr<SpriteFrame> kept(frame("upright.png"));
    TextureCache::getInstance()->removeAllTextures();
    frames()->removeSpriteFrames();
    EXPECT_EQ(kept->getTexture()->getPixelsWide(), 64);
    // Emptying the frame cache also forgets which sheets were loaded.
    EXPECT_FALSE(frames()->isSpriteFramesWithFileLoaded("sheet_f2.plist"));
}

}  // namespace
