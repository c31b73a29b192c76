/*
 * Carries calls between Java and the game. Inward, an exported entry drops its JNI arguments and
 * posts work to the main thread, where a delegate singleton takes over; the rewarded-video entries
 * share one helper that is told which callback member to run. Two static tables pair the Java
 * method names with those same functions, and registerJavaNatives hands both to the JNI host.
 * adoptJavaEnvironment settles the VM before it registers. Outward, javaDefaultLocale looks up and
 * calls java.util.Locale, checking for Java exceptions as it goes.
 */
#include "platform/JavaBridge.h"

#include <jni.h>

#include <functional>
#include <mutex>

#include "platform/CAdsDelegate.h"
#include "platform/CAndroidIosDelegate.h"
#include "platform/CPlatformDelegate.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/JniHost.h"

using engine::JniHost;

const char kFunctionLibraryClass[] = "cn/quorvan/toolkit/FunctionLibrary";
const char kRewardedAdsLibraryClass[] = "cn/quorvan/toolkit/RewardedAdsLibrary";

namespace {

// Runs one of the rewarded-video delegate's callbacks on the main thread. The callback is
// copied first: it may clear or replace itself while it runs.
void runRewardedCallback(std::function<void()> CAdsDelegate::*member) {
    // Only the member pointer is captured, so the callback is looked up when the task runs, not
    // when Java reported. One cleared in the meantime is empty by then and the report does
    // nothing.
    engine::runOnMainThread([member] {
        std::function<void()> fn = CAdsDelegate::getInstance()->*member;
        if (fn) fn();
    });
}

}  // namespace

// --- the shell's entries: any Java thread; the work runs on the main thread.

extern "C" {

JNIEXPORT void JNICALL Java_cn_quorvan_toolkit_FunctionLibrary_onBannerShow(JNIEnv*, jclass) {
    engine::runOnMainThread([] {
        CAndroidIosDelegate::getInstance();
        CPlatformDelegate::getInstance()->onBannerShow();
    });
}

JNIEXPORT void JNICALL Java_cn_quorvan_toolkit_FunctionLibrary_onInterstitialClosed(JNIEnv*, jclass) {
    engine::runOnMainThread([] { CPlatformDelegate::getInstance()->onFullAdClose(); });
}

JNIEXPORT void JNICALL Java_cn_quorvan_toolkit_RewardedAdsLibrary_onRewardedAdViewed(JNIEnv*, jclass) {
    runRewardedCallback(&CAdsDelegate::rewardedViewedFunc);
}

JNIEXPORT void JNICALL Java_cn_quorvan_toolkit_RewardedAdsLibrary_onRewardedAdClicked(JNIEnv*, jclass) {
    runRewardedCallback(&CAdsDelegate::rewardedClickedFunc);
}

JNIEXPORT void JNICALL Java_cn_quorvan_toolkit_RewardedAdsLibrary_onRewardedAdCanceled(JNIEnv*, jclass) {
    runRewardedCallback(&CAdsDelegate::rewardedCanceledFunc);
}

JNIEXPORT void JNICALL Java_cn_quorvan_toolkit_RewardedAdsLibrary_onNativeRewardedAdLoaded(JNIEnv*, jclass) {
    runRewardedCallback(&CAdsDelegate::rewardedLoadedFunc);
}

}  // extern "C"

namespace {

// Erases the function's type for the table, so the compiler cannot check it against the JNI
// signature beside it. That match has to be kept by hand: "()V" is a Java method with no arguments
// and no result, which for a static native means (JNIEnv*, jclass) returning void.
template <typename F>
void* fn(F f) {
    return reinterpret_cast<void*>(f);
}

// The registration tables: Java name, JNI signature, function.
const std::vector<JniHost::NativeMethod>& functionLibraryNatives() {
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid.
    static const std::vector<JniHost::NativeMethod> table = {
        {"onBannerShow", "()V", fn(&Java_cn_quorvan_toolkit_FunctionLibrary_onBannerShow)},
        {"onInterstitialClosed", "()V", fn(&Java_cn_quorvan_toolkit_FunctionLibrary_onInterstitialClosed)},
    };
    return table;
}

const std::vector<JniHost::NativeMethod>& rewardedAdsLibraryNatives() {
    static const std::vector<JniHost::NativeMethod> table = {
        {"onRewardedAdViewed", "()V", fn(&Java_cn_quorvan_toolkit_RewardedAdsLibrary_onRewardedAdViewed)},
        {"onRewardedAdClicked", "()V", fn(&Java_cn_quorvan_toolkit_RewardedAdsLibrary_onRewardedAdClicked)},
        {"onRewardedAdCanceled", "()V", fn(&Java_cn_quorvan_toolkit_RewardedAdsLibrary_onRewardedAdCanceled)},
        {"onNativeRewardedAdLoaded", "()V", fn(&Java_cn_quorvan_toolkit_RewardedAdsLibrary_onNativeRewardedAdLoaded)},
    };
    return table;
}

}  // namespace

void registerJavaNatives() {
    static std::once_flag once;
    // A second thread arriving during the first call waits here, so both tables have been added by
    // the time either returns.
    std::call_once(once, [] {
        JniHost::addNatives(kFunctionLibraryClass, functionLibraryNatives());
        JniHost::addNatives(kRewardedAdsLibraryClass, rewardedAdsLibraryNatives());
    });
}

bool adoptJavaEnvironment(void* envPointer) {
    auto* env = static_cast<JNIEnv*>(envPointer);
    if (!env) return false;
    JavaVM* vm = nullptr;
    // Without a VM nothing is attached or registered, and the caller gets false just as for a null
    // env.
    if (env->GetJavaVM(&vm) != JNI_OK || !vm) return false;
    if (JniHost::vm() != vm) JniHost::attachExisting(vm);
    registerJavaNatives();
    return true;
}

bool javaDefaultLocale(std::string& language, std::string& region) {
    JNIEnv* env = JniHost::env();
    jclass cls = env ? JniHost::findClass("java/util/Locale") : nullptr;
    if (!cls) return false;
    jmethodID getDefault = env->GetStaticMethodID(cls, "getDefault", "()Ljava/util/Locale;");
    jmethodID getLanguage = env->GetMethodID(cls, "getLanguage", "()Ljava/lang/String;");
    jmethodID getCountry = env->GetMethodID(cls, "getCountry", "()Ljava/lang/String;");
    // clearException stands first so that it runs whatever the ids are: a failed lookup leaves a
    // pending exception, and most JNI calls are not allowed while one is pending.
    if (JniHost::clearException(env, "Locale") || !getDefault || !getLanguage || !getCountry) return false;
    jobject locale = env->CallStaticObjectMethod(cls, getDefault);
    if (JniHost::clearException(env, "Locale.getDefault") || !locale) return false;
    auto lang = static_cast<jstring>(env->CallObjectMethod(locale, getLanguage));
    bool ok = !JniHost::clearException(env, "Locale.getLanguage");
    // getCountry is called only after getLanguage came through; otherwise the country stays null
    // and ok stays false.
    auto country = ok ? static_cast<jstring>(env->CallObjectMethod(locale, getCountry)) : nullptr;
    ok = ok && !JniHost::clearException(env, "Locale.getCountry");
    if (ok) {
        language = JniHost::toUtf8(env, lang);
        region = JniHost::toUtf8(env, country);
    }
    // Reached on success and on failure. A native thread attached to the VM has no return to Java
    // that would free its local references, so they are released by hand; null ones are skipped.
    for (jobject o : {locale, static_cast<jobject>(lang), static_cast<jobject>(country)})
        if (o) env->DeleteLocalRef(o);
    return ok;
}
