/*
 * Checks option merging and UTF conversion, which need no Java VM, then the host's answers before
 * a VM exists, then class lookup, native binding and strings against one real VM. That VM is
 * started by the first fixture test and shared by the later ones in the process, so their state
 * carries over: the fixture sets the shell class path again before each test, and tests that count
 * native calls zero the counter first. The native callback reports only through globals, which the
 * tests read once the Java call has returned.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/base/Log.h"
#include "engine/platform/JniHost.h"
#include "engine/platform/JniHostUtf16.h"

using engine::JniHost;

namespace {

// One VM per process, with checked JNI so that any misuse of the interface aborts the test.
bool startVm() {
    // The static local runs the lambda once and keeps its result, even a failure, so later fixture
    // set-ups get the same answer without a second create.
    static bool ok = [] {
        engine::logging::setEchoToStderr(false);
        JniHost::Options o;
        o.vmOptions = {"-Xcheck:jni", "-Xmx64m", "-XX:TieredStopAtLevel=1"};
        return JniHost::create(o);
    }();
    return ok;
}

// Atomic because Java may run the native on a thread of its own while the test thread reads these.
std::atomic<int> g_nativeCalls{0};
std::atomic<bool> g_nativeOnMain{false};
// The thread running the current test, stored by the fixture before any Java call can reach the
// native.
std::thread::id g_mainThread;

extern "C" void testOnBannerShow(JNIEnv*, jclass) {
    ++g_nativeCalls;
    g_nativeOnMain = std::this_thread::get_id() == g_mainThread;
}

// Calls a static String-to-String Java method. The bracketed results mark a failed lookup, so a
// test expecting "" can't pass because the class or method was missing.
std::string callStaticString(const char* cls, const char* method, const char* arg) {
    JNIEnv* env = JniHost::env();
    jclass c = JniHost::findClass(cls);
    if (!env || !c) return "<no class>";
    jmethodID m = env->GetStaticMethodID(c, method, "(Ljava/lang/String;)Ljava/lang/String;");
    // A failed lookup leaves a Java exception pending, and few JNI calls are allowed until it is
    // cleared. clearException therefore comes first in the condition, so it runs even when m is
    // null.
    if (JniHost::clearException(env, method) || !m) return "<no method>";
    jstring a = JniHost::newString(env, arg);
    auto r = static_cast<jstring>(env->CallStaticObjectMethod(c, m, a));
    JniHost::clearException(env, method);
    std::string out = JniHost::toUtf8(env, r);
    // This native thread doesn't return to Java between calls, so local references would pile up
    // unless deleted by hand.
    env->DeleteLocalRef(a);
    if (r) env->DeleteLocalRef(r);
    return out;
}

// False when either the class or that exact signature is missing. The failed lookup's exception is
// cleared so that the next JNI call may run.
bool hasStaticMethod(const char* cls, const char* method, const char* sig) {
    JNIEnv* env = JniHost::env();
    jclass c = JniHost::findClass(cls);
    if (!c) return false;
    jmethodID m = env->GetStaticMethodID(c, method, sig);
    JniHost::clearException(env, method);
    return m != nullptr;
}

TEST(JniHostOptions, TheHeapAndCollectorDefaultsGiveWayToWhatTheCallerOrTheEnvironmentSets) {
    using V = std::vector<std::string>;
    const V heap = {"-Xms16m", "-Xmx32m"};
    const std::string serial = "-XX:+UseSerialGC";
    struct Case {
        V given;
        std::string environment;
        V expected;
    };
    // Defaults come first, then the caller's options in their order. The environment only removes
    // defaults and is never copied into the result: in the ParallelGC row, -Xmx1g drops both heap
    // options and the collector drops the serial one, leaving an empty list. Switching a collector
    // off counts as a choice too.
    const Case cases[] = {
        {{}, "", {heap[0], heap[1], serial}},
        {{"-Xrs", "-Dx=1"}, "", {heap[0], heap[1], serial, "-Xrs", "-Dx=1"}},
        // Any heap size of the caller's replaces both defaults (-Xms16m would clash with
        // a smaller -Xmx); the collector default stays.
        {{"-Xmx8m"}, "", {serial, "-Xmx8m"}},
        {{"-Xms4m"}, "", {serial, "-Xms4m"}},
        {{"-XX:MaxHeapSize=64m"}, "", {serial, "-XX:MaxHeapSize=64m"}},
        {{"-XX:MaxRAMPercentage=10"}, "", {serial, "-XX:MaxRAMPercentage=10"}},
        // Two collectors stop the VM from starting: the caller's or the environment's wins.
        {{"-XX:+UseG1GC"}, "", {heap[0], heap[1], "-XX:+UseG1GC"}},
        {{}, "-Xlog:gc  -XX:+UseParallelGC\t-Xmx1g", {}},
        {{}, "-XX:-UseSerialGC", {heap[0], heap[1]}},
        // Options that only look alike.
        {{"-XX:+UseCompressedOops", "-Xss1m"}, "-Dgarage.RAM=1", {heap[0], heap[1], serial, "-XX:+UseCompressedOops", "-Xss1m"}},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& o : c.given) label += o + " ";
        EXPECT_EQ(JniHost::vmOptionsFor(c.given, c.environment), c.expected) << label << "| " << c.environment;
    }
}

// Each row goes to UTF-16 and back, so for invalid input the last column differs from the first.
// The number of replacements matters: overlong C0 AF gives two, one per byte, while the cut-short
// E2 82 gives one and the x after it survives.
TEST(JniHostUtf16, ConvertsEveryCharacterAndReplacesInvalidInput) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
        std::string back;
    };
    const Case cases[] = {
        {"car", u"car", "car"},
        {"\xE6\xB4\x97\xE8\xBD\xA6", u"\u6D17\u8F66", "\xE6\xB4\x97\xE8\xBD\xA6"},            // CJK
        {"go\xF0\x9F\x9A\x97!", u"go\U0001F697!", "go\xF0\x9F\x9A\x97!"},                      // emoji, a pair
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3), std::string("a\0b", 3)},        // NUL kept
        {"\xFF", u"\uFFFD", "\xEF\xBF\xBD"},                                                 // invalid byte
        {"a\xC3", u"a\uFFFD", "a\xEF\xBF\xBD"},                                              // truncated
        {"\xC0\xAF", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},                            // overlong
        {"\xED\xA0\x80", u"\uFFFD", "\xEF\xBF\xBD"},                                         // surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD", "\xEF\xBF\xBD"},                                     // > U+10FFFF
        {"\xE2\x82x", u"\uFFFDx", "\xEF\xBF\xBDx"},                                          // cut short
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(engine::utf16ToUtf8(c.utf16), c.back) << c.utf8;
    }
    // A high surrogate followed by y, and a low one with nothing before it to pair with. The array
    // has no terminator, hence the explicit length 4.
    const char16_t lone[] = {u'x', 0xD83D, u'y', 0xDE97};
    EXPECT_EQ(engine::utf16ToUtf8(lone, 4), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
}

// Runs first in its own process under ctest; in a direct run of the whole binary the VM may
// already exist, and only the bad-path half applies.
TEST(JniHost, WithoutVmEverythingIsNull) {
    if (!JniHost::isAvailable()) {
        EXPECT_EQ(JniHost::env(), nullptr);
        EXPECT_EQ(JniHost::findClass("java/lang/String"), nullptr);
        EXPECT_FALSE(JniHost::setShellClassPath(GARAGE_TEST_SHELL_JAR));
        JniHost::Options bad;
        bad.libjvmPath = "/nonexistent/libjvm.so";
        EXPECT_FALSE(JniHost::create(bad));
        // A failed create must leave the host as unavailable as before.
        EXPECT_FALSE(JniHost::isAvailable());
        EXPECT_FALSE(engine::logging::matching("no Java VM").empty());
    }
}

// Resets the class path before each test because some tests switch to another jar. The fatal
// asserts stop a test body from running without a VM.
class JniHostVm : public ::testing::Test {
protected:
    void SetUp() override {
        g_mainThread = std::this_thread::get_id();
        ASSERT_TRUE(startVm());
        ASSERT_TRUE(JniHost::setShellClassPath(GARAGE_TEST_SHELL_JAR));
    }
};

TEST_F(JniHostVm, ClassesAreCachedAndFoundFromOtherThreads) {
    jclass a = JniHost::findClass("cn/quorvan/toolkit/TestShell");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(JniHost::findClass("cn/quorvan/toolkit/TestShell"), a);
    EXPECT_EQ(JniHost::findClass("cn/quorvan/toolkit/NoSuchClass"), nullptr);
    EXPECT_FALSE(JniHost::env()->ExceptionCheck());

    JNIEnv* mainEnv = JniHost::env();
    jclass threadCls = JniHost::findClass("java/lang/Thread");
    jmethodID activeCount = mainEnv->GetStaticMethodID(threadCls, "activeCount", "()I");
    // The class reference and method ID obtained on the main thread are used from the second
    // thread as well, so findClass must return a reference valid across threads, not a local one.
    auto count = [&](JNIEnv* env) {
        int n = env->CallStaticIntMethod(threadCls, activeCount);
        EXPECT_FALSE(JniHost::clearException(env, "activeCount"));
        return n;
    };
    int before = count(mainEnv);

    jclass fromThread = nullptr;
    JNIEnv* threadEnv = nullptr;
    int during = 0;
    std::thread t([&] {
        threadEnv = JniHost::env();
        fromThread = JniHost::findClass("cn/quorvan/toolkit/TestShell");
        during = count(threadEnv);
    });
    // The join returns only after the thread has finished, so the last count can expect its Java
    // attachment to be gone.
    t.join();
    EXPECT_NE(threadEnv, nullptr);
    EXPECT_NE(threadEnv, mainEnv);
    EXPECT_EQ(fromThread, a);
    EXPECT_EQ(during, before + 1);
    // The thread was detached when it ended.
    EXPECT_EQ(count(mainEnv), before);
}

TEST_F(JniHostVm, NativesAreBoundAndCalledFromJavaThreads) {
    // The counter is shared by the whole process, so calls from an earlier test would upset the
    // exact counts below.
    g_nativeCalls = 0;
    // The second entry must be bound whatever becomes of the first.
    JniHost::addNatives("cn/quorvan/toolkit/FunctionLibrary",
                        {{"notDeclared", "()V", reinterpret_cast<void*>(&testOnBannerShow)},
                         {"onBannerShow", "()V", reinterpret_cast<void*>(&testOnBannerShow)}});
    EXPECT_EQ(callStaticString("cn/quorvan/toolkit/TestShell", "fire", "onBannerShow"), "");
    EXPECT_EQ(g_nativeCalls.load(), 1);
    EXPECT_FALSE(g_nativeOnMain.load());

    // A new shell loader gets its own classes; the natives are bound to them again.
    ASSERT_TRUE(JniHost::setShellClassPath(GARAGE_TEST_SHELL_JAR));
    // addNatives isn't repeated after the path change, so a count going from 1 to 2 shows that the
    // host remembered the list.
    EXPECT_EQ(callStaticString("cn/quorvan/toolkit/TestShell", "fire", "onBannerShow"), "");
    EXPECT_EQ(g_nativeCalls.load(), 2);
}

// The eager shell's FunctionLibrary calls onBannerShow from its static initialiser. Finding
// the class must not run it; the natives are bound first, so when the class is first used
// the initialiser finds its native.
TEST_F(JniHostVm, ClassesAreFoundWithoutRunningTheirInitialiserAndNativesAreBoundFirst) {
    g_nativeCalls = 0;
    ASSERT_TRUE(JniHost::setShellClassPath(GARAGE_EAGER_SHELL_JAR));
    JniHost::addNatives("cn/quorvan/toolkit/FunctionLibrary",
                        {{"onBannerShow", "()V", reinterpret_cast<void*>(&testOnBannerShow)}});
    jclass cls = JniHost::findClass("cn/quorvan/toolkit/FunctionLibrary");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(g_nativeCalls.load(), 0);

    JNIEnv* env = JniHost::env();
    jmethodID report = env->GetStaticMethodID(cls, "initReport", "()Ljava/lang/String;");  // initialises
    ASSERT_NE(report, nullptr);
    auto s = static_cast<jstring>(env->CallStaticObjectMethod(cls, report));
    ASSERT_FALSE(JniHost::clearException(env, "initReport"));
    EXPECT_EQ(JniHost::toUtf8(env, s), "reported");
    env->DeleteLocalRef(s);
    EXPECT_EQ(g_nativeCalls.load(), 1);
    // A static initialiser runs on the thread that first uses the class, here the test's own,
    // unlike the call made through fire.
    EXPECT_TRUE(g_nativeOnMain.load());
}

TEST_F(JniHostVm, ShellClassPathDecidesWhichClassesAreSeen) {
    EXPECT_TRUE(hasStaticMethod("cn/quorvan/toolkit/FunctionLibrary", "setPlayerLevel", "(I)V"));
    ASSERT_TRUE(JniHost::setShellClassPath(GARAGE_MISSING_SHELL_JAR));
    // The same class name was found through the previous jar a moment ago, so a cached class
    // surviving the path change would fail here.
    EXPECT_FALSE(hasStaticMethod("cn/quorvan/toolkit/FunctionLibrary", "setPlayerLevel", "(I)V"));
    EXPECT_TRUE(hasStaticMethod("cn/quorvan/toolkit/FunctionLibrary", "setPlayerLevel", "(Ljava/lang/String;)V"));
    EXPECT_EQ(JniHost::findClass("cn/quorvan/toolkit/TestShell"), nullptr);
    ASSERT_TRUE(JniHost::setShellClassPath(""));
    EXPECT_EQ(JniHost::findClass("cn/quorvan/toolkit/FunctionLibrary"), nullptr);
    EXPECT_NE(JniHost::findClass("java/lang/String"), nullptr);
}

TEST_F(JniHostVm, StringsCrossIntoJavaAsUtf16) {
    JNIEnv* env = JniHost::env();
    const std::string emoji = "shop \xF0\x9F\x9A\x97 \xE6\xB4\x97";
    jstring s = JniHost::newString(env, emoji);
    ASSERT_NE(s, nullptr);
    // Five units for "shop ", two for the emoji, one space and one CJK character make 9. The emoji
    // therefore starts at index 5, which codePointAt reads below.
    EXPECT_EQ(env->GetStringLength(s), 9);  // the emoji is a surrogate pair
    jclass strCls = JniHost::findClass("java/lang/String");
    jmethodID codePointAt = env->GetMethodID(strCls, "codePointAt", "(I)I");
    EXPECT_EQ(env->CallIntMethod(s, codePointAt, 5), 0x1F697);
    EXPECT_FALSE(JniHost::clearException(env, "codePointAt"));
    EXPECT_EQ(JniHost::toUtf8(env, s), emoji);
    env->DeleteLocalRef(s);

    jstring bad = JniHost::newString(env, "a\xFF\xC3");
    EXPECT_EQ(JniHost::toUtf8(env, bad), "a\xEF\xBF\xBD\xEF\xBF\xBD");
    env->DeleteLocalRef(bad);
    // callStaticString relies on this when the Java method returns null.
    EXPECT_EQ(JniHost::toUtf8(env, nullptr), "");
}

}  // namespace
