// Interstitials ("full" ads) between screens. showFull covers the running scene with a
// touch-swallowing FullTouchDialog named "dialog_banLayer" and runs the caller's
// continuation once, when the interstitial is closed, when none is ready (0.1 s later,
// after asking for one), or at the dialog's 5 s timeout, whichever comes first.
#pragma once

#include <functional>

#include "engine/base/Ref.h"

class FullAdsHandler : public engine::Ref {
public:
    static FullAdsHandler* getInstance();

    ~FullAdsHandler() override = default;

    virtual std::function<void()> getFullCancelCallback() const { return m_fullCancelCallback; }
    virtual void setFullCancelCallback(std::function<void()> fn) { m_fullCancelCallback = std::move(fn); }
    virtual std::function<void()> getOnPopSceneCallback() const { return m_onPopSceneCallback; }
    virtual void setOnPopSceneCallback(std::function<void()> fn) { m_onPopSceneCallback = std::move(fn); }

    /// Blocks touches, then shows an interstitial if one is loaded (and force is false);
    /// `continuation` replaces any earlier one that has not run yet.
    void showFull(std::function<void()> continuation, bool force);
    /// Shows the loaded interstitial; its close runs afterCallAdsCanceld.
    void showAvailableFull();
    /// Removes "dialog_banLayer" from the running scene, then runs and clears the continuation.
    void afterCallAdsCanceld();
    /// Blocks touches for 0.1 s, then runs `continuation` once.
    void onPopScene(std::function<void()> continuation);
    /// Drops both callbacks and cancels the pending 0.1 s steps (scene destructors).
    void cleanFullCallbacks();

private:
    FullAdsHandler() = default;
    static void addBlockingDialog();
    static void removeBlockingDialog();

    std::function<void()> m_fullCancelCallback;
    std::function<void()> m_onPopSceneCallback;
};
