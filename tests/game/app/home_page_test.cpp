// The loading page and the home page over the baked set, in the headless driver: the
// loading page hands over once both pictures are in, and the full bar opens the garage
// with every sheet's frames in the cache and the record set for it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/DataDecode.h"
#include "record/GameData.h"
#include "app/HomePage.h"
#include "app/Loading.h"
#include "garage/GameScene.h"
#include "engine/core/Director.h"
#include "engine/gfx/ProgressTimer.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/TextureCache.h"
#include "engine/io/FileUtils.h"
#include "engine/io/MissingResources.h"
#include "engine/io/UserDefault.h"
#include "engine/testing/HeadlessDriver.h"

using namespace engine;

namespace {

class HomePageFlow : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/garage-home-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        FileUtils::getInstance().setResourceRoot(std::string(GARAGE_BINARY_DIR) + "/resources");
        FileUtils::getInstance().addSearchPath("english");
        FileUtils::getInstance().setWritablePath(m_dir);
        UserDefault::destroyInstance();
        GameData::destroyInstance();
        wex_RegisterDataDecode();
        clearMissingResources();
    }
    void TearDown() override {
        TextureCache::getInstance()->waitForQuiescence();
        GameData::destroyInstance();
        UserDefault::destroyInstance();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance().resetDataCrypto();
        std::string cmd = "rm -rf '" + m_dir + "'";
        (void)std::system(cmd.c_str());
    }

    // Frames until `done`, giving the texture loader real time between them.
    template <typename F>
    bool stepUntil(HeadlessDriver& driver, F done, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            TextureCache::getInstance()->waitForQuiescence();
            driver.step(1);
        }
        return done();
    }

    static GameScene* garage() {
        Scene* s = Director::getInstance()->getRunningScene();
        return s && !s->getChildren().empty() ? dynamic_cast<GameScene*>(s->getChildren().front()) : nullptr;
    }
    static HomePage* homePage() {
        Scene* s = Director::getInstance()->getRunningScene();
        return s && !s->getChildren().empty() ? dynamic_cast<HomePage*>(s->getChildren().front()) : nullptr;
    }

    std::string m_dir;
};

TEST_F(HomePageFlow, LoadingHandsOverOnceAndTheFullBarOpensTheGarageWithEverySheetLoaded) {
    HeadlessDriver driver;
    GameData::getInstance()->setHomePageNum(5);
    GameData::getInstance()->setHeiBian(true);
    Director::getInstance()->runWithScene(Loading::createScene());
    Scene* loading = Director::getInstance()->getRunningScene();
    // Both pictures finish on the loader before the next frame: one hand-over.
    TextureCache::getInstance()->waitForQuiescence();
    driver.step(1);
    ASSERT_NE(homePage(), nullptr);
    EXPECT_NE(Director::getInstance()->getRunningScene(), loading);
    EXPECT_FALSE(Director::getInstance()->hasPendingScene());

    // The bar outlives its page so that its last value can be read once the garage is up.
    RefPtr<ProgressTimer> bar(homePage()->getProgressBar());
    ASSERT_TRUE(stepUntil(driver, [] { return garage() != nullptr; }));
    EXPECT_EQ(bar->getPercentage(), 100.f);
    EXPECT_FALSE(Director::getInstance()->hasPendingScene());
    // The garage opens only once every sheet is in.
    for (const char* frame : {"1bisai_1_1.png", "bisai_5.png", "huawen_an_3_1.png", "zuoyoujian_.png"})
        EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName(frame), nullptr) << frame;
    EXPECT_EQ(GameData::getInstance()->getHomePageNum(), 2);
    EXPECT_FALSE(GameData::getInstance()->getHeiBian());
    EXPECT_TRUE(GameData::getInstance()->getCarLeftRight());
    EXPECT_FALSE(GameData::getInstance()->getLeftRight());
    EXPECT_TRUE(missingResources().empty());
}

}  // namespace
