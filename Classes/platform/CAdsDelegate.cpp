#include "platform/CAdsDelegate.h"

#include <jni.h>

#include "platform/CJavaHelper.h"
#include "engine/base/MainThreadQueue.h"

CAdsDelegate* CAdsDelegate::getInstance() {
    static CAdsDelegate instance;
    CJavaHelper::getInstance();  // binds the shell's native entries
    return &instance;
}

void CAdsDelegate::startLoadAds() { CJavaHelper::callStaticVoidVoidFunction(m_className, "startLoadAds"); }
void CAdsDelegate::requestAds() { CJavaHelper::callStaticVoidVoidFunction(m_className, "requestAds"); }
bool CAdsDelegate::isRewardedAdLoaded() { return CJavaHelper::callStaticBoolVoidFunction(m_className, "isRewardedAdLoaded"); }

void CAdsDelegate::showReardedAd() {
    m_isCurrentSceneActive = true;
    CJavaHelper::callStaticVoidVoidFunction(m_className, "showReardedAd");
}

void CAdsDelegate::cleanRewardedCallbacks() {
    rewardedLoadedFunc = nullptr;
    rewardedViewedFunc = nullptr;
    rewardedClickedFunc = nullptr;
    rewardedCanceledFunc = nullptr;
}

namespace {
// Runs one of the delegate's callbacks on the main thread. The callback is copied first:
// it may clear or replace itself while it runs.
void runOnMain(std::function<void()> CAdsDelegate::*member) {
    engine::runOnMainThread([member] {
        std::function<void()> fn = CAdsDelegate::getInstance()->*member;
        if (fn) fn();
    });
}
}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_cn_quorvan_toolkit_RewardedAdsLibrary_onRewardedAdViewed(JNIEnv*, jclass) {
    runOnMain(&CAdsDelegate::rewardedViewedFunc);
}

JNIEXPORT void JNICALL Java_cn_quorvan_toolkit_RewardedAdsLibrary_onRewardedAdClicked(JNIEnv*, jclass) {
    runOnMain(&CAdsDelegate::rewardedClickedFunc);
}

JNIEXPORT void JNICALL Java_cn_quorvan_toolkit_RewardedAdsLibrary_onRewardedAdCanceled(JNIEnv*, jclass) {
    runOnMain(&CAdsDelegate::rewardedCanceledFunc);
}

JNIEXPORT void JNICALL Java_cn_quorvan_toolkit_RewardedAdsLibrary_onNativeRewardedAdLoaded(JNIEnv*, jclass) {
    runOnMain(&CAdsDelegate::rewardedLoadedFunc);
}

}  // extern "C"
