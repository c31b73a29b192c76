/*
 * Runs platform tests against a real JVM and puts the engine and the platform singletons back to a
 * known state around each test. Most helpers reach the Java class TestShell through
 * testShellString, which builds the arguments, makes the call and clears any Java exception. SetUp
 * depends on its order: the JVM and the shell jar come first, then the store directory, the scene
 * and the singletons, and the shell's record is wiped last.
 */
#include "ShellFixture.h"

#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "platform/CAdsDelegate.h"
#include "platform/CPlatformDelegate.h"
#include "platform/FullAdsHandler.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/JniHost.h"
#include "engine/platform/MessageBox.h"
#include "support/EngineReset.h"

using engine::JniHost;

namespace shelltest {

bool startVm() {
    // A static initialiser runs once, so later calls return the first result and a failed start is
    // not tried again. A process cannot simply create a second JVM.
    static bool ok = [] {
        engine::logging::setEchoToStderr(false);
        JniHost::Options o;
        o.libjvmPath = GARAGE_LIBJVM;
        o.vmOptions = {"-Xcheck:jni", "-Xmx64m", "-XX:TieredStopAtLevel=1", "-Xshare:auto"};
        return JniHost::create(o);
    }();
    return ok;
}

// Takes at most three string arguments and ignores further ones. The last character of the
// signature selects the call: 'V' for void, ';' for an object read as a string. With another
// return type nothing is called.
std::string testShellString(const char* method, const char* signature, const std::vector<std::string>& args) {
    JNIEnv* env = JniHost::env();
    jclass cls = JniHost::findClass("cn/quorvan/toolkit/TestShell");
    if (!env || !cls) return "";
    jmethodID m = env->GetStaticMethodID(cls, method, signature);
    if (JniHost::clearException(env, method) || !m) return "";
    jvalue values[3] = {};
    for (size_t i = 0; i < args.size() && i < 3; ++i) values[i].l = JniHost::newString(env, args[i]);
    std::string sig = signature;
    std::string out;
    if (sig.back() == 'V') {
        env->CallStaticVoidMethodA(cls, m, values);
    } else if (sig.back() == ';') {
        auto s = static_cast<jstring>(env->CallStaticObjectMethodA(cls, m, values));
        // With an exception pending the result must not be read, so the text stays empty until the
        // exception is cleared below.
        if (!env->ExceptionCheck()) out = JniHost::toUtf8(env, s);
        if (s) env->DeleteLocalRef(s);
    }
    JniHost::clearException(env, method);
    // Native code that does not return to Java must free its local references itself, or they pile
    // up over the run.
    for (size_t i = 0; i < args.size() && i < 3; ++i) env->DeleteLocalRef(values[i].l);
    return out;
}

std::vector<std::string> shellCalls() {
    std::vector<std::string> out;
    std::stringstream ss(testShellString("calls", "()Ljava/lang/String;", {}));
    for (std::string line; std::getline(ss, line);) out.push_back(line);
    return out;
}

void clearShell() {
    testShellString("clear", "()V", {});
    testShellString("clearResults", "()V", {});
}

void setResult(const std::string& method, const std::string& value) {
    testShellString("setResult", "(Ljava/lang/String;Ljava/lang/String;)V", {method, value});
}

std::string fire(const std::string& entry) {
    return testShellString("fire", "(Ljava/lang/String;)Ljava/lang/String;", {entry});
}

// Makes its own call because testShellString passes only strings and this method takes an int.
std::string lastArgCodePoints(int index) {
    JNIEnv* env = JniHost::env();
    jclass cls = JniHost::findClass("cn/quorvan/toolkit/TestShell");
    if (!env || !cls) return "";
    jmethodID m = env->GetStaticMethodID(cls, "lastArgCodePoints", "(I)Ljava/lang/String;");
    if (JniHost::clearException(env, "lastArgCodePoints") || !m) return "";
    auto s = static_cast<jstring>(env->CallStaticObjectMethod(cls, m, static_cast<jint>(index)));
    std::string out = JniHost::clearException(env, "lastArgCodePoints") ? "" : JniHost::toUtf8(env, s);
    if (s) env->DeleteLocalRef(s);
    return out;
}

void ShellTest::SetUp() {
    ASSERT_TRUE(startVm());
    ASSERT_TRUE(JniHost::setShellClassPath(shellJar()));
    // The process id keeps test processes running side by side out of each other's store.
    storeDir = (std::filesystem::temp_directory_path() / ("game_platform_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(storeDir);
    engine::FileUtils::getInstance().setWritablePath(storeDir);
    engine::UserDefault::destroyInstance();
    driver = std::make_unique<engine::HeadlessDriver>();
    scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    driver->step();

    // The singletons outlive tests; put back what a test may have changed.
    CPlatformDelegate* p = CPlatformDelegate::getInstance();
    p->setBannerShowCall(nullptr);
    p->setRateTouchCallBack(nullptr);
    p->setFullAdClosedCallback(nullptr);
    p->setVedioPlayEnd_callBack(nullptr);
    p->setBannerVisible(true);
    p->setEnableShake(false);
    CAdsDelegate::getInstance()->cleanRewardedCallbacks();
    CAdsDelegate::getInstance()->setIsCurrentSceneActive(false);
    FullAdsHandler::getInstance()->cleanFullCallbacks();
    engine::MainThreadQueue::instance().clear();
    engine::clearMessageBoxes();
    // Comes last, so that calls the resets above may have caused do not show up in the test's
    // record.
    clearShell();
}

void ShellTest::TearDown() {
    // Callbacks often capture a test's local variables by reference, so they are dropped before
    // the driver and the engine are torn down.
    FullAdsHandler::getInstance()->cleanFullCallbacks();
    CAdsDelegate::getInstance()->cleanRewardedCallbacks();
    CPlatformDelegate::getInstance()->setFullAdClosedCallback(nullptr);
    driver.reset();
    engine::test::resetEngineState();
    std::filesystem::remove_all(storeDir);
}

}  // namespace shelltest
