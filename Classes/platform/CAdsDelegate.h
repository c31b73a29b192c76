// Rewarded videos: the calls into the shell's rewarded-video class and the callbacks that
// the showing scene installs for the shell's outcome reports (watched, clicked, canceled,
// loaded). The reports arrive on a shell thread (entries in JavaBridge.cpp) and run their
// callback on the main thread.
// Scenes normally go through showRewardedVideo (RewardedVideo.h) instead of wiring the
// callbacks by hand.
#pragma once

#include <functional>
#include <string>

#include "platform/JavaBridge.h"
#include "engine/base/Ref.h"

class CAdsDelegate : public engine::Ref {
public:
    static CAdsDelegate* getInstance();

    ~CAdsDelegate() override = default;

    /// Set by the scene that shows a video; each runs on the main thread when its report comes.
    std::function<void()> rewardedLoadedFunc;
    std::function<void()> rewardedViewedFunc;
    std::function<void()> rewardedClickedFunc;
    std::function<void()> rewardedCanceledFunc;

    /// True from showReardedAd until the showing scene is destroyed.
    virtual bool getIsCurrentSceneActive() const { return m_isCurrentSceneActive; }
    virtual void setIsCurrentSceneActive(bool active) { m_isCurrentSceneActive = active; }
    virtual bool getIsCurrentDialogActive() const { return m_isCurrentDialogActive; }
    virtual void setIsCurrentDialogActive(bool active) { m_isCurrentDialogActive = active; }

    /// Once at launch: the shell starts loading rewarded videos.
    void startLoadAds();
    /// Asks the shell to load a video (when none is loaded).
    void requestAds();
    /// True when a video can be shown now; false without the shell method.
    bool isRewardedAdLoaded();
    /// Marks the scene active, then asks the shell to show the video.
    void showReardedAd();
    void cleanRewardedCallbacks();

private:
    CAdsDelegate() = default;

    bool m_isCurrentSceneActive = false;
    bool m_isCurrentDialogActive = false;
    std::string m_className = kRewardedAdsLibraryClass;
};
