/*
 * Passes rewarded-video requests to one Java class and clears the callbacks that answer them.
 */
#include "platform/CAdsDelegate.h"

#include "platform/CJavaHelper.h"

CAdsDelegate* CAdsDelegate::getInstance() {
    static CAdsDelegate instance;
    CJavaHelper::getInstance();  // binds the shell's native entries
    return &instance;
}

void CAdsDelegate::startLoadAds() { CJavaHelper::callStaticVoidVoidFunction(m_className, "startLoadAds"); }
void CAdsDelegate::requestAds() { CJavaHelper::callStaticVoidVoidFunction(m_className, "requestAds"); }
bool CAdsDelegate::isRewardedAdLoaded() { return CJavaHelper::callStaticBoolVoidFunction(m_className, "isRewardedAdLoaded"); }

void CAdsDelegate::showReardedAd() {
    // Set before the Java call, because showRewardedVideo schedules nothing for a report that
    // arrives while this is false.
    m_isCurrentSceneActive = true;
    CJavaHelper::callStaticVoidVoidFunction(m_className, "showReardedAd");
}

// Drops whatever the callbacks captured; the scene-active flag keeps its value.
void CAdsDelegate::cleanRewardedCallbacks() {
    rewardedLoadedFunc = nullptr;
    rewardedViewedFunc = nullptr;
    rewardedClickedFunc = nullptr;
    rewardedCanceledFunc = nullptr;
}
