#include "app/AppDelegate.h"

#include <cstdlib>
#include <ctime>

#include "platform/CAdsDelegate.h"
#include "platform/CPlatformDelegate.h"
#include "app/DataDecode.h"
#include "record/GameData.h"
#include "app/LanguageFolder.h"
#include "app/Loading.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/input/NotificationCenter.h"
#include "engine/io/UserDefault.h"

using namespace engine;

namespace {
constexpr const char* kTag = "AppDelegate";
}

AppDelegate::AppDelegate() { srand48(static_cast<long>(std::time(nullptr))); }

AppDelegate::~AppDelegate() {
    AudioEngine::getInstance()->end();
    // The end of the process: the log is copied into the database and the store closed.
    UserDefault::destroyInstance();
}

void AppDelegate::initGLContextAttrs() {
    GLContextAttrs attrs{8, 8, 8, 8, 24, 8, 0};
    Application::setGLContextAttrs(attrs);
}

void AppDelegate::setLanguageOverride(const std::string& locale) { ::setLanguageOverride(locale); }

bool AppDelegate::applicationDidFinishLaunching() {
    // Before anything is loaded: every png and jpg read from here on is unscrambled.
    wex_RegisterDataDecode();

    Director* director = Director::getInstance();
    if (!director->getOpenGLView()) {
        GLView* view = GLView::createWithRect("My Game", Rect(0, 0, 768, 432));
        view->setFrameSize(768, 432);
        director->setOpenGLView(view);
    }

    addLanguageSearchPath();

    director->getOpenGLView()->setDesignResolutionSize(1280, 720, ResolutionPolicy::SHOW_ALL);

    // Platform services: banner and rewarded-video loading start now.
    CPlatformDelegate::getInstance()->startLoadBannerAd();
    CAdsDelegate::getInstance()->startLoadAds();

    director->runWithScene(Loading::createScene());

    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    ENGINE_LOG_DEBUG(kTag, "%d", GameData::getInstance()->getBackgroudMusic());
    AudioEngine::getInstance()->pauseBackgroundMusic();
    // The last moment the app is sure to run: the database file alone then holds the record.
    UserDefault::getInstance()->checkpoint();
}

void AppDelegate::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    const bool music = GameData::getInstance()->getBackgroudMusic();
    ENGINE_LOG_DEBUG(kTag, "%d", music);
    if (music) AudioEngine::getInstance()->resumeBackgroundMusic();
    NotificationCenter::getInstance()->postNotification("resumeClip");
}
