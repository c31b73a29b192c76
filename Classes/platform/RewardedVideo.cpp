#include "platform/RewardedVideo.h"

#include "platform/CAdsDelegate.h"
#include "engine/core/Node.h"

namespace {
constexpr float kReportDelay = 0.5f;
constexpr const char* kNoReportKey = "rewardedNoReport";

// A report came: the scene no longer waits for one.
void reported(const engine::WeakHandle<engine::Node>& scene) {
    if (engine::Node* node = scene.get()) node->unschedule(kNoReportKey);
}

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
                       std::function<void()> prepare, std::function<void()> onNoReport) {
    CAdsDelegate* ads = CAdsDelegate::getInstance();
    if (!ads->isRewardedAdLoaded()) {
        ads->requestAds();
        return false;
    }
    if (prepare) prepare();
    engine::WeakHandle<engine::Node> weak(scene);
    ads->rewardedViewedFunc = [weak, payReward] {
        reported(weak);
        later(weak, "rewardedViewed", payReward);
        // One shown video pays once: a repeated report finds nothing to run.
        CAdsDelegate::getInstance()->rewardedViewedFunc = nullptr;
    };
    ads->rewardedClickedFunc = [weak, endOfVideo] {
        reported(weak);
        later(weak, "rewardedEnd", endOfVideo);
        CAdsDelegate::getInstance()->rewardedViewedFunc = nullptr;
    };
    ads->rewardedCanceledFunc = [weak, endOfVideo] {
        reported(weak);
        later(weak, "rewardedEnd", endOfVideo);
        CAdsDelegate::getInstance()->rewardedCanceledFunc = nullptr;
    };
    ads->showReardedAd();
    if (onNoReport && scene) {
        scene->scheduleOnce(
            [onNoReport](float) {
                if (onNoReport) onNoReport();
            },
            kNoReportSeconds, kNoReportKey);
    }
    return true;
}
