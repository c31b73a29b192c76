/*
 * Prepares a world for showroom and wheel tests that repeats from run to run, and takes it down
 * again. SetUp layers the game's state over the base shell fixture: resource paths, fresh
 * singletons, a fixed clock and random seed, a recording audio backend and the sprite sheets. The
 * helpers then write the game record, swap scenes and send taps through the driver, while the
 * shell and the audio backend keep the calls that tests check. TearDown undoes the process-wide
 * settings so that one test does not leak into the next.
 */
#include "ProgressionFixture.h"

#include <algorithm>
#include <memory>

#include "app/DataDecode.h"
#include "gui/wexUiGlobalData.h"
#include "progression/StartGame.h"
#include "record/GameData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/TextureCache.h"
#include "engine/io/FileUtils.h"
#include "engine/io/MissingResources.h"
#include "engine/render/HeadlessGLView.h"
#include "engine/render/Screenshot.h"
#include "engine/testing/HeadlessDriver.h"

using namespace engine;

namespace {
int64_t s_now = 1'800'000'000;
int64_t fakeClock() { return s_now; }
}  // namespace

void ProgressionTest::SetUp() {
    shelltest::ShellTest::SetUp();
    if (wantsSurface()) {
        // The existing driver goes before its replacement is built; a plain assignment would
        // construct the new one while the old one was still alive.
        driver.reset();
        view = HeadlessGLView::create(1280, 720);
        ASSERT_NE(view, nullptr) << "no headless GL surface";
        driver = std::make_unique<HeadlessDriver>(1.f / 60.f, view);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        driver->step();
    }
    resources = std::string(GARAGE_BINARY_DIR) + "/resources/";
    auto& files = FileUtils::getInstance();
    files.setResourceRoot(resources);
    files.addSearchPath(languageFolder());
    wex_RegisterDataDecode();
    clearMissingResources();
    GameData::destroyInstance();
    wexUiGlobalData::destroyInstance();
    // The variable outlives a test, so a time moved by setNow has to be put back here.
    s_now = 1'800'000'000;
    GameData::setClock(fakeClock);
    random::seed(20261223);

    auto backend = std::make_unique<RecordingAudioBackend>();
    // Taken before the move, because the engine owns the backend afterwards; this pointer only
    // reads its records and must not be used once TearDown has replaced the backend.
    audio = backend.get();
    AudioEngine::getInstance()->setBackend(std::move(backend));

    static const char* const sheets[] = {"jihe", "jihe1", "jihe3", "language", "huawen", "xuanche", "oneTwo"};
    for (const char* sheet : sheets)
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(std::string(sheet) + ".plist",
                                                                            std::string(sheet) + ".png"))
            << sheet;
    setVideoLoaded(false);
}

void ProgressionTest::TearDown() {
    shelltest::ShellTest::TearDown();
    GameData::destroyInstance();
    GameData::setClock(nullptr);
    wexUiGlobalData::destroyInstance();
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    TextureCache::getInstance()->removeAllTextures();
    AudioEngine::getInstance()->setBackend(nullptr);
    FileUtils::getInstance().resetDataCrypto();
}

void ProgressionTest::setNow(int64_t seconds) { s_now = seconds; }
int64_t ProgressionTest::now() { return s_now; }

void ProgressionTest::setVideoLoaded(bool loaded) {
    shelltest::setResult("isRewardedAdLoaded", loaded ? "true" : "false");
}

void ProgressionTest::run(Scene* next) {
    ASSERT_NE(next, nullptr);
    Director::getInstance()->replaceScene(next);
    // The step lets the swap take effect, so callers find the new scene running.
    driver->step();
}

void ProgressionTest::openShowroom(int car, int unlock, int buy, bool browsing, bool carMoveTo) {
    GameData* data = GameData::getInstance();
    data->setLevelNum(1);
    data->setNumberCar(car);
    data->setNumberUnlock1(unlock);
    data->setNumberBuy1(buy);
    data->setLeftRight(browsing);
    data->setCarMoveTo(carMoveTo);
    run(StartGame::createScene());
}

Node* ProgressionTest::find(const std::string& name) const { return driver->find(name); }

void ProgressionTest::tap(Node* node) {
    ASSERT_NE(node, nullptr);
    driver->tap(HeadlessDriver::centerOf(node));
}

bool ProgressionTest::shellCalled(const std::string& call) {
    auto calls = shelltest::shellCalls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

std::vector<std::string> ProgressionTest::effectsPlayed() const {
    std::vector<std::string> out;
    // Cuts the resource root, slash included, leaving "audio/buy.wav"; a path outside the root
    // stays whole.
    for (const auto& c : audio->callsOf("playEffect"))
        out.push_back(c.path.compare(0, resources.size(), resources) == 0 ? c.path.substr(resources.size()) : c.path);
    return out;
}

std::string ProgressionTest::screenshot(const std::string& name) {
    driver->step();
    const std::string path = std::string(GARAGE_BINARY_DIR) + "/" + name;
    // Without a surface view is null, so the expectation fails but the path is still returned.
    EXPECT_TRUE(view && saveScreenshot(view, path)) << path;
    return path;
}
