#include "platform/RewardedVideo.h"

#include "platform/CAdsDelegate.h"
#include "engine/core/Node.h"

namespace {
constexpr float kReportDelay = 0.5f;

// Schedules fn on the scene 0.5 s from now, if the scene still exists and is active.
void later(const engine::WeakHandle<engine::Node>& scene, const char* key, const std::function<void()>& fn) {
    engine::Node* node = scene.get();
    if (!node || !CAdsDelegate::getInstance()->getIsCurrentSceneActive()) return;
    node->scheduleOnce(
        [fn](float) {
            if (fn) fn();
        },
        kReportDelay, key);
}
}  // namespace

bool showRewardedVideo(engine::Node* scene, std::function<void()> payReward, std::function<void()> endOfVideo,
                       std::function<void()> prepare) {
    CAdsDelegate* ads = CAdsDelegate::getInstance();
    if (!ads->isRewardedAdLoaded()) {
        ads->requestAds();
        return false;
    }
    if (prepare) prepare();
    engine::WeakHandle<engine::Node> weak(scene);
    ads->rewardedViewedFunc = [weak, payReward] { later(weak, "rewardedViewed", payReward); };
    ads->rewardedClickedFunc = [weak, endOfVideo] {
        later(weak, "rewardedEnd", endOfVideo);
        CAdsDelegate::getInstance()->rewardedViewedFunc = nullptr;
    };
    ads->rewardedCanceledFunc = [weak, endOfVideo] {
        later(weak, "rewardedEnd", endOfVideo);
        CAdsDelegate::getInstance()->rewardedCanceledFunc = nullptr;
    };
    ads->showReardedAd();
    return true;
}
