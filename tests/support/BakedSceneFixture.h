// Scene tests over the baked resource set: a temporary writable folder (so the store and
// the record start empty), the English folder (or the one a test names) on the search
// path, every sheet the home page loads already in the frame cache, the recording audio
// backend, a seeded random generator and a fixed wall clock for the allowances. The
// headless driver steps 1/60 s.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/DataDecode.h"
#include "record/GameData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/TextureCache.h"
#include "engine/io/FileUtils.h"
#include "engine/io/MissingResources.h"
#include "engine/io/UserDefault.h"
#include "engine/testing/HeadlessDriver.h"

class BakedSceneFixture : public ::testing::Test {
public:
    static constexpr int64_t kNow = 1'800'000'000;  // the fixed wall clock
    static int64_t s_now;

protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "game-scene-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        ASSERT_NE(::mkdtemp(buf.data()), nullptr);
        m_dir = buf.data();
        auto& files = engine::FileUtils::getInstance();
        files.setResourceRoot(std::string(GARAGE_BINARY_DIR) + "/resources");
        files.addSearchPath(languageFolder());
        files.setWritablePath(m_dir);
        engine::UserDefault::destroyInstance();
        GameData::destroyInstance();
        s_now = kNow;
        GameData::setClock([] { return s_now; });
        wex_RegisterDataDecode();
        engine::clearMissingResources();
        engine::random::seed(7);
        auto backend = std::make_unique<engine::RecordingAudioBackend>();
        audio = backend.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(backend));
        static const char* const kSheets[] = {"jihe", "jihe1", "jihe3", "language", "huawen", "xuanche", "oneTwo"};
        for (const char* sheet : kSheets)
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(std::string(sheet) + ".plist",
                                                                             std::string(sheet) + ".png");
        driver = std::make_unique<engine::HeadlessDriver>(1.f / 60.f, makeView());
    }

    void TearDown() override {
        driver.reset();
        engine::TextureCache::getInstance()->waitForQuiescence();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::AudioEngine::getInstance()->setBackend(nullptr);
        GameData::destroyInstance();
        GameData::setClock(nullptr);
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance().resetDataCrypto();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    /// The surface frames are drawn on; none by default (logic only).
    virtual engine::GLView* makeView() { return nullptr; }
    /// The language folder on the search path.
    virtual std::string languageFolder() const { return "english"; }

    /// Runs `scene` and steps one frame so that it is on the stage.
    void run(engine::Scene* scene) {
        engine::Director::getInstance()->runWithScene(scene);
        driver->step();
    }

    /// The running scene's game layer, as T, or null.
    template <typename T>
    static T* layer() {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        if (!s) return nullptr;
        for (engine::Node* child : s->getChildren())
            if (auto* t = dynamic_cast<T*>(child)) return t;
        return nullptr;
    }

    /// How many effects of this sound file have been played so far.
    int played(const std::string& sound) const {
        auto calls = audio->callsOf("playEffect");
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const auto& c) {
            return c.path.size() >= sound.size() && c.path.compare(c.path.size() - sound.size(), sound.size(), sound) == 0;
        }));
    }

    static GameData* record() { return GameData::getInstance(); }

    std::unique_ptr<engine::HeadlessDriver> driver;
    engine::RecordingAudioBackend* audio = nullptr;
    std::string m_dir;
};

inline int64_t BakedSceneFixture::s_now = BakedSceneFixture::kNow;
