// The rewarded-video flow that a scene runs when the player asks for a video:
//   - no video loaded: ask the shell for one and offer nothing (returns false);
//   - otherwise install the delegate's callbacks and show the video (returns true):
//       watched  -> if the scene is still active, `payReward` 0.5 s later on the scene; once
//                   per shown video (a repeated report pays nothing);
//       clicked  -> if still active, `endOfVideo` 0.5 s later; a later "watched" pays nothing;
//       canceled -> as clicked (without the watched rule), once.
//   no report at all for kNoReportSeconds of scene time after the video was shown ->
//       `onNoReport` (when given) on the scene, so that a layer blocking the scene for the
//       video never blocks it for good; a report arriving later is handled as above.
//       Scene time only runs while the app is in the foreground (the director stops in
//       the background, where a playing video keeps the app), so background time does not
//       count.
// The scene's destructor must call CAdsDelegate::getInstance()->setIsCurrentSceneActive(false)
// so that reports arriving after it is gone schedule nothing; the callbacks also hold the
// scene only weakly.
#pragma once

#include <functional>

namespace engine {
class Node;
}

/// Foreground seconds without any report after which `onNoReport` runs.
constexpr float kNoReportSeconds = 10.f;

/// `prepare`, when given, runs just before the video is shown (hide the banner, block touches).
bool showRewardedVideo(engine::Node* scene, std::function<void()> payReward, std::function<void()> endOfVideo,
                       std::function<void()> prepare = nullptr, std::function<void()> onNoReport = nullptr);
