// The garage over the baked resource set in the headless driver: a fresh temporary store,
// the home page's sprite sheets in the frame cache, the recording audio backend, and
// optionally a headless GL surface for pixel probes and screenshots. Touches go through
// the real event dispatcher.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/DataDecode.h"
#include "app/HomePage.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/TextureCache.h"
#include "engine/io/FileUtils.h"
#include "engine/io/MissingResources.h"
#include "engine/io/UserDefault.h"
#include "engine/testing/HeadlessDriver.h"
#include "garage/Destinations.h"
#include "garage/GameScene.h"
#include "gui/wexUiGlobalData.h"
#include "record/GameData.h"

class GarageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "game-garage-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        auto& files = engine::FileUtils::getInstance();
        files.setResourceRoot(std::string(GARAGE_BINARY_DIR) + "/resources");
        files.addSearchPath(languageFolder());
        files.setWritablePath(m_dir);
        engine::UserDefault::destroyInstance();
        GameData::destroyInstance();
        wexUiGlobalData::destroyInstance();
        wex_RegisterDataDecode();
        engine::clearMissingResources();
        engine::logging::clear();  // counts of log lines are per test
        auto backend = std::make_unique<engine::RecordingAudioBackend>();
        audio = backend.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(backend));
        driver = std::make_unique<engine::HeadlessDriver>(1.f / 60.f, makeView());
        for (const auto& sheet : HomePage::kSheets)
            ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet[0], sheet[1])) << sheet[0];
        // Entered from anywhere but the home page unless a test says otherwise.
        GameData::getInstance()->setHeiBian(true);
    }

    void TearDown() override {
        driver.reset();
        destinations::setShowroomForTesting(nullptr);
        destinations::setLevelSelectionForTesting(nullptr);
        engine::AudioEngine::getInstance()->setBackend(nullptr);
        engine::TextureCache::getInstance()->waitForQuiescence();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
        GameData::destroyInstance();
        engine::UserDefault::destroyInstance();
        wexUiGlobalData::destroyInstance();
        engine::FileUtils::getInstance().resetDataCrypto();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    /// The surface frames are drawn on; none by default (logic only).
    virtual engine::GLView* makeView() { return nullptr; }
    /// The language folder on the search path.
    virtual std::string languageFolder() const { return "english"; }

    /// Runs a new garage scene and draws its first frame; the garage is returned.
    GameScene* runGarage() {
        engine::Director::getInstance()->runWithScene(GameScene::createScene());
        driver->step();
        return garage();
    }
    /// The running scene's garage, or null.
    static GameScene* garage() {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        return s && !s->getChildren().empty() ? dynamic_cast<GameScene*>(s->getChildren().front()) : nullptr;
    }
    static GameData* data() { return GameData::getInstance(); }
    static engine::UserDefault* store() { return engine::UserDefault::getInstance(); }
    /// The front-most sprite of the running scene showing the file or frame `picture`.
    static engine::Sprite* findPicture(const std::string& picture) {
        for (engine::Node* node : engine::HeadlessDriver::nodesFrontToBack())
            if (auto* sprite = dynamic_cast<engine::Sprite*>(node); sprite && sprite->getResourceName() == picture)
                return sprite;
        return nullptr;
    }
    /// Log lines so far that contain `needle`.
    static size_t logged(const std::string& needle) { return engine::logging::matching(needle).size(); }

    /// Runs `act` in a forked child that kills itself with SIGKILL when the garage's purchase
    /// step hook reports `step`; then the store and the record are read back as the next run
    /// would find them. Fails unless the child died of the signal.
    ::testing::AssertionResult killedAtPurchaseStep(const char* step, const std::function<void()>& act) {
        engine::UserDefault::destroyInstance();  // the child opens a connection of its own
        const pid_t child = ::fork();
        if (child < 0) return ::testing::AssertionFailure() << "no fork";
        if (child == 0) {
            s_killAfter = step;
            GameScene::setPurchaseStepHookForTesting([](const char* reached) {
                if (s_killAfter && std::string(reached) == s_killAfter) ::kill(::getpid(), SIGKILL);
            });
            act();
            ::_exit(3);  // the step was not reached
        }
        int status = 0;
        if (::waitpid(child, &status, 0) != child) return ::testing::AssertionFailure() << "no child";
        engine::UserDefault::destroyInstance();
        GameData::destroyInstance();
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) return ::testing::AssertionFailure() << "status " << status;
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<engine::HeadlessDriver> driver;
    engine::RecordingAudioBackend* audio = nullptr;
    std::string m_dir;

private:
    static inline const char* s_killAfter = nullptr;
};
