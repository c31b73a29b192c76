/*
 * Runs at most one game session inside a Java process. start() prepares the folders, creates the
 * delegate through the native entry and launches it; frame() then advances the director, status()
 * reports, and stop() tears everything down. They share one static Session, whose running flag
 * turns frame() and stop() into no-ops outside a session. The JNI functions near the end only
 * convert arguments and forward to these four.
 */
#include "android/JavaLauncher.h"

#include <sys/stat.h>

#include <cstdlib>

#include "android/main.h"
#include "platform/CPlatformDelegate.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/NotificationCenter.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/Application.h"
#include "engine/platform/JniHost.h"
#include "engine/testing/HeadlessDriver.h"

namespace launcher {

namespace {

constexpr const char* kTag = "launcher";

struct Session {
    bool running = false;
    int notices = 0;
};

// The static's address never changes, so it also serves as the observer key that start() registers
// and stop() removes.
Session& session() {
    static Session s;
    return s;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The last search path's folder name when it is below the resource root.
std::string languageFolder() {
    const auto& files = engine::FileUtils::getInstance();
    std::vector<std::string> paths = files.getSearchPaths();
    const std::string& root = files.getResourceRoot();
    // With root /res/ and last path /res/en/, the trailing slash is dropped and the text after the
    // remaining last slash, en, is returned. A last path equal to the root means no folder was
    // appended.
    if (paths.empty() || paths.back() == root) return "none";
    std::string last = paths.back();
    if (!last.empty() && last.back() == '/') last.pop_back();
    size_t slash = last.rfind('/');
    return slash == std::string::npos ? last : last.substr(slash + 1);
}

}  // namespace

bool start(const std::string& resources, const std::string& writable, void* env, void* activity) {
    Session& s = session();
    if (s.running) {
        ENGINE_LOG_ERROR(kTag, "the game is already running");
        return false;
    }
    // Checked before any global state is touched, so this failure leaves nothing to undo.
    if (!isDirectory(resources)) {
        ENGINE_LOG_ERROR(kTag, "no resource folder '%s'", resources.c_str());
        return false;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(resources);
    if (!writable.empty()) files.setWritablePath(writable);

    garage_native_init(env, activity);
    engine::Application* app = engine::Application::getInstance();
    if (!app) {
        ENGINE_LOG_ERROR(kTag, "the native entry made no application");
        return false;
    }
    s.notices = 0;
    // Registered before the launch, so notifications posted while launching are counted too.
    engine::NotificationCenter::getInstance()->addObserver(&s, [](engine::Ref*) { ++session().notices; }, "BannerShow");
    app->initGLContextAttrs();
    if (!app->applicationDidFinishLaunching()) {
        ENGINE_LOG_ERROR(kTag, "the launch failed");
        // stop() returns early while running is false, so a failed launch has to undo the observer
        // and the delegate here.
        engine::NotificationCenter::getInstance()->removeAllObservers(&s);
        garage_native_shutdown();
        return false;
    }
    s.running = true;
    return true;
}

void frame(float dt) {
    if (session().running) engine::Director::getInstance()->drawScene(dt);
}

std::string status() {
    Session& s = session();
    std::string scene = "none";
    if (s.running) {
        // The scene's first child is taken as its layer; a scene without children is reported by
        // its own class.
        if (engine::Scene* running = engine::Director::getInstance()->getRunningScene())
            scene = engine::HeadlessDriver::className(running->getChildren().empty() ? running
                                                                                     : running->getChildren().front());
    }
    const bool banner = s.running && CPlatformDelegate::getInstance()->getIsBannerShow();
    // The notice count is reset by start(), not stop(), so after a stop it still shows the last
    // session's total.
    return "scene=" + scene + " banner=" + (banner ? "shown" : "none") + " notices=" + std::to_string(s.notices) +
           " language=" + (s.running ? languageFolder() : std::string("none"));
}

void stop() {
    Session& s = session();
    if (!s.running) return;
    s.running = false;
    engine::NotificationCenter::getInstance()->removeAllObservers(&s);
    garage_native_shutdown();
    engine::Director::destroyInstance();
    // Cleared last, so tasks queued during the teardown are dropped as well and cannot run in a
    // later session.
    engine::MainThreadQueue::instance().clear();
}

// --- the launcher's natives: on the launcher's thread, which is the game's main thread.

namespace {

using engine::JniHost;

const char kGameLauncherClass[] = "cn/quorvan/toolkit/GameLauncher";

jboolean nativeStart(JNIEnv* env, jclass cls, jstring resources, jstring writable) {
    return start(JniHost::toUtf8(env, resources), JniHost::toUtf8(env, writable), env, cls) ? JNI_TRUE : JNI_FALSE;
}

void nativeFrame(JNIEnv*, jclass, jfloat dt) { frame(dt); }

jstring nativeStatus(JNIEnv* env, jclass) { return JniHost::newString(env, status()); }

void nativeStop(JNIEnv*, jclass) { stop(); }

template <typename F>
void* fn(F f) {
    return reinterpret_cast<void*>(f);
}

}  // namespace

void registerNatives() {
    // Each descriptor must match its function's parameters after the JNIEnv and jclass: (F)V means
    // one jfloat in and nothing returned. fn() erases the function type, so the compiler cannot
    // catch a mismatch.
    static const std::vector<JniHost::NativeMethod> table = {
        {"nativeStart", "(Ljava/lang/String;Ljava/lang/String;)Z", fn(&nativeStart)},
        {"nativeFrame", "(F)V", fn(&nativeFrame)},
        {"nativeStatus", "()Ljava/lang/String;", fn(&nativeStatus)},
        {"nativeStop", "()V", fn(&nativeStop)},
    };
    JniHost::addNatives(kGameLauncherClass, table);
}

}  // namespace launcher
