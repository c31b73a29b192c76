/*
 * Holds back a screen change until an interstitial is over, or for a short pause when there is
 * none. showFull puts up the blocking dialog and stores the continuation; the ad's close, the
 * not-ready timer and the dialog's timeout then all lead to afterCallAdsCanceld, and the first to
 * arrive uses the continuation up. onPopScene is a separate path with its own callback and key,
 * sharing only the dialog.
 */
#include "platform/FullAdsHandler.h"

#include "platform/CPlatformDelegate.h"
#include "platform/FullTouchDialog.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

namespace {
constexpr const char* kDialogName = "dialog_banLayer";
constexpr int kDialogZOrder = 10000;
constexpr const char* kNotReadyKey = "afterCallAdsCanceld";
constexpr const char* kPopSceneKey = "onPopScene";

engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }
}  // namespace

// Never deleted, so the scheduled lambdas can capture this without a lifetime check.
FullAdsHandler* FullAdsHandler::getInstance() {
    static FullAdsHandler* instance = new FullAdsHandler();
    return instance;
}

void FullAdsHandler::addBlockingDialog() {
    FullTouchDialog* dialog = FullTouchDialog::create();
    if (!dialog) return;
    dialog->setName(kDialogName);
    dialog->setTimeoutCallback([](engine::Ref*) { FullAdsHandler::getInstance()->afterCallAdsCanceld(); });
    // Without a running scene the dialog is not attached: its onEnter does not run, so neither
    // does its timeout.
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
        scene->addChild(dialog, kDialogZOrder);
}

void FullAdsHandler::removeBlockingDialog() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return;
    if (engine::Node* dialog = scene->getChildByName(kDialogName)) dialog->removeFromParent();
}

void FullAdsHandler::showFull(std::function<void()> continuation, bool force) {
    addBlockingDialog();
    m_fullCancelCallback = std::move(continuation);
    CPlatformDelegate* platform = CPlatformDelegate::getInstance();
    // With force set, even a loaded interstitial is not shown: a new one is requested and the
    // continuation follows 0.1 s later.
    if (!platform->isFullAdFinished() || force) {
        platform->doRequestFullAd();
        scheduler()->schedule(
            [this](float) {
                // Taken off first, because the continuation may call showFull again and schedule
                // under the same key.
                scheduler()->unschedule(kNotReadyKey, this);
                afterCallAdsCanceld();
            },
            this, 0.f, 0, 0.1f, false, kNotReadyKey);
    } else {
        showAvailableFull();
    }
}

void FullAdsHandler::showAvailableFull() {
    CPlatformDelegate* platform = CPlatformDelegate::getInstance();
    // Registered anew for each ad, since CPlatformDelegate forgets it after one close, and before
    // the ad is shown, so that the close finds it.
    platform->setFullAdClosedCallback([] { FullAdsHandler::getInstance()->afterCallAdsCanceld(); });
    platform->doShowInterstitialAd();
}

void FullAdsHandler::afterCallAdsCanceld() {
    removeBlockingDialog();
    std::function<void()> fn = std::move(m_fullCancelCallback);
    // Emptied before the call, so a continuation that starts another showFull keeps the new one.
    m_fullCancelCallback = nullptr;
    if (fn) fn();
}

void FullAdsHandler::onPopScene(std::function<void()> continuation) {
    addBlockingDialog();
    m_onPopSceneCallback = std::move(continuation);
    scheduler()->schedule(
        [this](float) {
            scheduler()->unschedule(kPopSceneKey, this);
            removeBlockingDialog();
            std::function<void()> fn = std::move(m_onPopSceneCallback);
            m_onPopSceneCallback = nullptr;
            if (fn) fn();
        },
        this, 0.f, 0, 0.1f, false, kPopSceneKey);
}

void FullAdsHandler::cleanFullCallbacks() {
    // The dialog is left alone. If an interstitial closes after this, afterCallAdsCanceld finds no
    // continuation and only removes the dialog.
    m_fullCancelCallback = nullptr;
    m_onPopSceneCallback = nullptr;
    scheduler()->unschedule(kNotReadyKey, this);
    scheduler()->unschedule(kPopSceneKey, this);
}
