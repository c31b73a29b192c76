// A scene in the headless driver over a fresh temporary folder that serves as both the
// resource root (pictures and sounds the test writes) and the writable folder (the
// key-value store), with the recording audio backend installed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gui/wexUiGlobalData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/TextureCache.h"
#include "engine/io/FileUtils.h"
#include "engine/io/MissingResources.h"
#include "engine/io/UserDefault.h"
#include "engine/testing/HeadlessDriver.h"
#include "support/EngineReset.h"

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "game-ui-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        ASSERT_NE(::mkdtemp(buf.data()), nullptr);
        m_dir = std::string(buf.data()) + "/";

        auto& files = engine::FileUtils::getInstance();
        files.setResourceRoot(m_dir);
        files.setWritablePath(m_dir);
        engine::UserDefault::destroyInstance();
        wexUiGlobalData::destroyInstance();
        engine::clearMissingResources();

        auto backend = std::make_unique<engine::RecordingAudioBackend>();
        audio = backend.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(backend));

        driver = std::make_unique<engine::HeadlessDriver>(1.f / 60.f, makeView());
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        driver->step();
    }

    void TearDown() override {
        driver.reset();
        engine::AudioEngine::getInstance()->setBackend(nullptr);
        wexUiGlobalData::destroyInstance();
        engine::test::resetEngineState();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    /// The surface the frames are drawn on; none by default (logic only).
    virtual engine::GLView* makeView() { return nullptr; }

    /// Writes a w x h picture of one colour under the resource root.
    void writePicture(const std::string& name, int w, int h, engine::Color4B c = engine::Color4B::WHITE) {
        std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = c.r;
            px[i + 1] = c.g;
            px[i + 2] = c.b;
            px[i + 3] = c.a;
        }
        auto* image = new engine::Image();
        ASSERT_TRUE(image->initWithRawData(px.data(), w, h));
        std::filesystem::create_directories(std::filesystem::path(m_dir + name).parent_path());
        ASSERT_TRUE(image->saveToFile(m_dir + name));
        image->release();
    }

    /// Registers a sprite frame covering the whole of a freshly written picture.
    engine::SpriteFrame* addFrame(const std::string& frameName, int w, int h,
                                  engine::Color4B c = engine::Color4B::WHITE) {
        std::string file = "frames/" + frameName + ".png";
        writePicture(file, w, h, c);
        engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(file);
        EXPECT_NE(texture, nullptr);
        auto* frame = engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, float(w), float(h)));
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(frame, frameName);
        return frame;
    }

    /// A file the audio engine can find (its content does not matter to the recorder).
    void writeSound(const std::string& name) {
        std::filesystem::create_directories(std::filesystem::path(m_dir + name).parent_path());
        std::ofstream(m_dir + name, std::ios::binary) << "RIFF";
    }

    /// Paths of the effects played so far, relative to the resource root.
    std::vector<std::string> effectsPlayed() const {
        std::vector<std::string> out;
        for (const auto& c : audio->callsOf("playEffect")) out.push_back(relative(c.path));
        return out;
    }

    std::string relative(const std::string& path) const {
        return path.compare(0, m_dir.size(), m_dir) == 0 ? path.substr(m_dir.size()) : path;
    }

    std::unique_ptr<engine::HeadlessDriver> driver;
    engine::Scene* scene = nullptr;
    engine::RecordingAudioBackend* audio = nullptr;
    std::string m_dir;
};
