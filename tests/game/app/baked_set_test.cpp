// The baked resource set read through the engine's own loaders, with the game's decoder:
// every sheet the home page loads is complete in both language folders.
#include <gtest/gtest.h>

#include <string>

#include "app/DataDecode.h"
#include "app/HomePage.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/TextureCache.h"
#include "engine/io/FileUtils.h"
#include "engine/io/MissingResources.h"

using namespace engine;

namespace {

const std::string kRoot = std::string(GARAGE_BINARY_DIR) + "/resources";

// The parameter is the language folder added to the search paths, so each test runs once per
// folder.
class BakedSet : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        FileUtils::getInstance().setResourceRoot(kRoot);
        FileUtils::getInstance().addSearchPath(GetParam());
        wex_RegisterDataDecode();
        clearMissingResources();
    }
    void TearDown() override {
        // Frames and textures are dropped so that the next folder has to load its own instead of
        // finding these in the caches.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance().resetDataCrypto();
    }
};

TEST_P(BakedSet, EverySheetLoadsEveryFrameItDescribes) {
    for (const auto& sheet : HomePage::kSheets) {
        SCOPED_TRACE(sheet[0]);
        ValueMap desc = FileUtils::getInstance().getValueMapFromFile(sheet[0]);
        size_t described = valueAt(desc, "frames").asValueMap().size();
        // A description that could not be read would describe no frames, and the comparison below
        // would then pass without checking anything.
        ASSERT_GT(described, 0u);
        // Frames of earlier sheets stay in the cache during the loop, so only the growth since
        // this point is held against the sheet's own count.
        size_t before = SpriteFrameCache::getInstance()->getSpriteFrameCount();
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet[0], sheet[1]));
        EXPECT_GE(SpriteFrameCache::getInstance()->getSpriteFrameCount() - before, described);
    }
    EXPECT_TRUE(missingResources().empty());
}

INSTANTIATE_TEST_SUITE_P(LanguageFolders, BakedSet, ::testing::Values("chinese", "english"));

}  // namespace
