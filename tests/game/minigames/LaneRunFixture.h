// A lane run over the baked set in the headless driver: the home page's sheets in the
// frame cache, a fresh store in a temporary folder, the recording audio backend and a
// seeded random generator. Helpers start the run, place objects and touch them with the car.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/DataDecode.h"
#include "app/HomePage.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/TextureCache.h"
#include "engine/io/FileUtils.h"
#include "engine/io/MissingResources.h"
#include "engine/io/UserDefault.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/testing/HeadlessDriver.h"
#include "gui/wexUiGlobalData.h"
#include "minigames/GameTwo.h"
#include "record/GameData.h"

class LaneRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/garage-lanerun-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        auto& files = engine::FileUtils::getInstance();
        files.setResourceRoot(std::string(GARAGE_BINARY_DIR) + "/resources");
        files.addSearchPath(languageFolder());
        files.setWritablePath(m_dir);
        engine::UserDefault::destroyInstance();
        GameData::destroyInstance();
        wexUiGlobalData::destroyInstance();
        wex_RegisterDataDecode();
        engine::clearMissingResources();
        auto backend = std::make_unique<engine::RecordingAudioBackend>();
        audio = backend.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(backend));
        for (const auto& sheet : HomePage::kSheets)
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet[0], sheet[1]);
        engine::random::seed(seed());
        driver = std::make_unique<engine::HeadlessDriver>(1.f / 60.f, makeView());
    }

    void TearDown() override {
        driver.reset();
        engine::AudioEngine::getInstance()->setBackend(nullptr);
        GameData::destroyInstance();
        wexUiGlobalData::destroyInstance();
        engine::UserDefault::destroyInstance();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::FileUtils::getInstance().resetDataCrypto();
        std::string cmd = "rm -rf '" + m_dir + "'";
        (void)std::system(cmd.c_str());
    }

    virtual engine::GLView* makeView() { return nullptr; }
    virtual uint64_t seed() const { return 20; }
    /// The language folder on the search path.
    virtual std::string languageFolder() const { return "english"; }

    /// Builds the lane run as the running scene (and runs its first frame).
    GameTwo* build() {
        engine::Scene* scene = GameTwo::createScene();
        engine::Director::getInstance()->runWithScene(scene);
        driver->step(1);
        game = dynamic_cast<GameTwo*>(scene->getChildren().front());
        return game;
    }

    /// Builds the run and waits for GO.
    GameTwo* start() {
        build();
        for (int i = 0; i < 600 && !game->isRunning(); ++i) driver->step(1);
        EXPECT_TRUE(game->isRunning());
        return game;
    }

    /// A new object of this tag on the last tile (slot 7), placed by the game's own rule.
    engine::Sprite* place(int tag) {
        engine::Node* tile = lastTile();
        if (tag == GameTwo::Clock) {
            // A clock slot turns into experience half of the time; place until it stays a clock.
            for (int i = 0; i < 64; ++i) {
                game->addFKSprite(tile, -1, 7);
                engine::Sprite* s = game->getObjects().back();
                if (s->getTag() == GameTwo::Clock) return s;
                game->removeChildTo(s);
            }
            return nullptr;
        }
        game->addFKSprite(tile, tag - 2, 7);
        return game->getObjects().back();
    }

    /// The contact the world would report when the car meets `object`.
    bool touch(engine::Sprite* object) {
        engine::PhysicsShape* car = game->getCar()->getPhysicsBody()->getFirstShape();
        engine::PhysicsShape* other = object->getPhysicsBody()->getFirstShape();
        engine::PhysicsContact contact(car, other, nullptr);
        return game->onContactBegin(contact);
    }

    /// The ground tiles, left to right.
    std::vector<engine::Sprite*> tiles() const {
        std::vector<engine::Sprite*> out;
        for (engine::Node* n : game->getWorld()->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(n); s && s->getResourceName() == "changjingsi_2.png")
                out.push_back(s);
        return out;
    }
    engine::Node* lastTile() const { return tiles().back(); }

    /// The lane an object stands in, from its height on its tile.
    static int laneOf(const engine::Node* object) {
        const float y = object->getPositionY() - object->getParent()->getContentSize().height * 0.5f + 200.f;
        return static_cast<int>(std::lround(y / GameTwo::kLaneHeight));
    }

    std::vector<std::string> effects() const {
        std::vector<std::string> out;
        for (const auto& c : audio->callsOf("playEffect")) {
            auto slash = c.path.find("audio/");
            out.push_back(slash == std::string::npos ? c.path : c.path.substr(slash));
        }
        return out;
    }
    int count(const std::string& effect) const {
        int n = 0;
        for (const auto& e : effects()) n += e == effect;
        return n;
    }

    std::unique_ptr<engine::HeadlessDriver> driver;
    engine::RecordingAudioBackend* audio = nullptr;
    GameTwo* game = nullptr;
    std::string m_dir;
};
