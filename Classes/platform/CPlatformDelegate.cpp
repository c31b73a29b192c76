/*
 * Forwards the game's platform requests to CAndroidIosDelegate and adds the little state the shell
 * does not keep: banner wishes, how the last interstitial closed, the shake switch and the
 * callbacks. Reports from the shell set their flags at once, then go through scheduleOnce, so the
 * game's callbacks run later from the scheduler and not inside the report. Callbacks are taken
 * into a local before they run, which lets them register a successor or start the next ad.
 */
#include "platform/CPlatformDelegate.h"

#include "platform/CAndroidIosDelegate.h"
#include "platform/CJavaHelper.h"
#include "platform/JavaBridge.h"
#include "engine/core/Director.h"
#include "engine/core/InstantActions.h"
#include "engine/core/Scheduler.h"
#include "engine/input/NotificationCenter.h"
#include "engine/io/UserDefault.h"

namespace {
CAndroidIosDelegate* android() { return CAndroidIosDelegate::getInstance(); }

constexpr const char* kEnableShakeKey = "EnableShake";
}  // namespace

// Built on first use and destroyed at program exit, unlike the CSingleton classes, whose instances
// are never freed.
CPlatformDelegate* CPlatformDelegate::getInstance() {
    static CPlatformDelegate instance;
    return &instance;
}

CPlatformDelegate::CPlatformDelegate() {
    // The class name has to be in place before any request reaches the shell. Setting it in the
    // constructor ensures that for requests made through this facade.
    CJavaHelper::getInstance()->setClassName(kFunctionLibraryClass);
    m_enableShake = engine::UserDefault::getInstance()->getBoolForKey(kEnableShakeKey, false);
}

// Gives back the references taken by the two setters below.
CPlatformDelegate::~CPlatformDelegate() {
    if (m_bannerShowCall) m_bannerShowCall->release();
    if (m_rateTouchCallBack) m_rateTouchCallBack->release();
}

void CPlatformDelegate::setBannerShowCall(engine::CallFunc* action) {
    if (action == m_bannerShowCall) return;
    // The new action is retained before the old one is released, because the old one might hold
    // the last reference to it. Passing the stored action again changes nothing, and null just
    // clears the slot.
    if (action) action->retain();
    if (m_bannerShowCall) m_bannerShowCall->release();
    m_bannerShowCall = action;
}

void CPlatformDelegate::setRateTouchCallBack(engine::CallFunc* action) {
    if (action == m_rateTouchCallBack) return;
    // Same order as in setBannerShowCall, for the same reason.
    if (action) action->retain();
    if (m_rateTouchCallBack) m_rateTouchCallBack->release();
    m_rateTouchCallBack = action;
}

void CPlatformDelegate::scheduleOnce(const char* key, float delay, std::function<void()> fn) {
    // The same key replaces a pending one. When it fires it takes itself off the scheduler
    // before anything else, so a callback that schedules again under its own key (a banner
    // action that asks for the next report, say) keeps the new one.
    const std::string name = key;
    // An interval of 0 and a repeat count of 0 mean a single run after the delay. Reports that
    // come close together merge: with a 0.5 s delay, a second one 0.2 s after the first gives one
    // run, about 0.7 s after the first.
    engine::Director::getInstance()->getScheduler()->schedule(
        [this, name, fn](float) {
            engine::Director::getInstance()->getScheduler()->unschedule(name, this);
            fn();
        },
        this, 0.f, 0, delay, false, name);
}

// --- ads

void CPlatformDelegate::startLoadBannerAd() { android()->startLoadBannerAd(); }
void CPlatformDelegate::doRequestFullAd() { android()->doRequestFullAd(); }
bool CPlatformDelegate::isFullAdFinished() { return android()->isFullAdFinished(); }

void CPlatformDelegate::doShowInterstitialAd() {
    // Resets the flag so that a click on the previous interstitial is not taken for one on this
    // one.
    m_isClickCloseFinish = false;
    android()->doShowInterstitialAd();
}

void CPlatformDelegate::setBannerVisible(bool visible) {
    // The wish is remembered as well as sent, because a banner may finish loading later;
    // onBannerShow then compares against it.
    m_bannerIsVisible = visible;
    android()->setBannerVisible(visible);
}

void CPlatformDelegate::setBannerIsAtTop(bool top) {
    m_bannerIsAtTop = top;
    android()->setBannerIsAtTop(top);
}

void CPlatformDelegate::setHalfBannerAdVisiable(bool visible) { android()->setHalfBannerAdVisiable(visible); }
// The margin is added to whatever the shell answers: 50 becomes 65, and 0 still becomes 15.
float CPlatformDelegate::getBannerHeight() { return android()->getBannerHeight() + 15.f; }
void CPlatformDelegate::doSetHorizontalAlignment(EHAligment alignment) {
    android()->doSetHorizontalAlignment(static_cast<int>(alignment));
}
bool CPlatformDelegate::getCanPlayVedio() { return android()->getCanPlayVedio(); }
void CPlatformDelegate::doShowVedioAd() { android()->doShowVedioAd(); }
void CPlatformDelegate::showAppWall() { android()->showAppWall(); }

// --- reports

void CPlatformDelegate::onBannerShow() {
    // Set before the delay, so getIsBannerShow() is true at once. Hiding the banner does not set
    // it back.
    m_isBannerShow = true;
    scheduleOnce("onBannerShow", 0.5f, [this] {
        auto* center = engine::NotificationCenter::getInstance();
        // Observers are told before the visibility check, so one that calls
        // setBannerVisible(false) while handling the notification is already respected below.
        center->postNotification("BannerShow");
        center->postNotification("BannerShow2");
        // A banner that loaded while the game wanted it hidden is hidden again.
        if (!m_bannerIsVisible) android()->setBannerVisible(false);
        if (m_bannerShowCall) {
            engine::RefPtr<engine::CallFunc> action(m_bannerShowCall);  // the action may replace itself
            // Runs the action directly, without a node to run it on; 1 is the end of an action's
            // progress.
            action->update(1.f);
        }
    });
}

// Both ways of closing share this key, so two close reports in quick succession lead to one
// callback.
void CPlatformDelegate::scheduleFullAdClosed() {
    scheduleOnce("onFullAdClose", 0.25f, [this] {
        std::function<void()> fn = std::move(m_fullAdClosedCallback);
        // A moved-from std::function has an unspecified state, so it is emptied explicitly. This
        // happens before fn runs, so a callback that shows another interstitial can store a new
        // one without losing it.
        m_fullAdClosedCallback = nullptr;
        if (fn) fn();
    });
}

void CPlatformDelegate::onFullAdClose() {
    // The flag is set before the delayed callback, which can therefore ask getIsClickCloseFinish()
    // how the ad was closed.
    m_isClickCloseFinish = false;
    scheduleFullAdClosed();
}

void CPlatformDelegate::onFullAdClickClose() {
    m_isClickCloseFinish = true;
    scheduleFullAdClosed();
}

void CPlatformDelegate::doVedioPlayCallBack() {
    scheduleOnce("doVedioPlayCallBack", 0.5f, [this] {
        // Works on a copy because the callback stays stored for the next video; replacing it from
        // inside the callback does not destroy the function being run.
        std::function<void()> fn = m_vedioPlayEndCallBack;
        if (fn) fn();
    });
}

// --- analytics

void CPlatformDelegate::doEventByName(const std::string& name) { android()->doEventByName(name); }
void CPlatformDelegate::doEventVaule(const std::string& name, int value) { android()->doEventVaule(name, value); }
void CPlatformDelegate::doEventPageStart(const std::string& name) { android()->doEventPageStart(name); }
void CPlatformDelegate::doEventPageEnd(const std::string& name) { android()->doEventPageEnd(name); }
void CPlatformDelegate::setPlayerLevel(int level) { android()->setPlayerLevel(level); }

// --- links, sharing, dialogs

void CPlatformDelegate::doRate() {
    if (m_rateTouchCallBack) {
        // Holds an extra reference, since the action may replace or clear itself through
        // setRateTouchCallBack while it runs.
        engine::RefPtr<engine::CallFunc> action(m_rateTouchCallBack);
        action->update(1.f);
    }
    android()->doRate();
}

void CPlatformDelegate::doOpenStoreUrl(const std::string& url) { android()->doOpenStoreUrl(url); }
void CPlatformDelegate::doOpenStoreUrlForTavrello(const std::string& url) { android()->doOpenStoreUrlForTavrello(url); }
void CPlatformDelegate::doListDeveloperApps(const std::string& name) { android()->doListDeveloperApps(name); }
void CPlatformDelegate::doSendEmail() { android()->doSendEmail(); }
void CPlatformDelegate::openWebUrl(const std::string& url) { android()->openWebUrl(url); }
void CPlatformDelegate::doAlert(const std::string& text) { android()->doAlert(text); }
void CPlatformDelegate::doShareImage(const std::string& a, const std::string& b, const std::string& c) {
    android()->doShareImage(a, b, c);
}
bool CPlatformDelegate::doCopyPictureToPhoto(const std::string& path, const std::string& name, bool) {
    return android()->doCopyPictureToPhoto(path, name);
}

// --- vibration

void CPlatformDelegate::doShake(int ms) {
    // Checks the member, not the stored setting, so no settings lookup is made for each shake.
    if (m_enableShake) android()->doShake(ms);
}

void CPlatformDelegate::setEnableShake(bool on) {
    // Member and stored value change together; doShake reads the first and getEnableShake the
    // second, so writing only one would make them disagree.
    m_enableShake = on;
    engine::UserDefault::getInstance()->setBoolForKey(kEnableShakeKey, on);
}

bool CPlatformDelegate::getEnableShake() { return engine::UserDefault::getInstance()->getBoolForKey(kEnableShakeKey, false); }
// Does not look at the shake switch: only doShake obeys it.
void CPlatformDelegate::onVibrate(int ms) { android()->onVibrate(ms); }
void CPlatformDelegate::onCancelVibrate() { android()->onCancelVibrate(); }

// --- device facts

bool CPlatformDelegate::isNetworkConnected() {
    android()->isNetworkConnected();
    return true;
}
std::string CPlatformDelegate::getReleaseVersion() { return android()->getReleaseVersion(); }
std::string CPlatformDelegate::getDeviceIdentify() { return android()->getDeviceIdentify(); }
std::string CPlatformDelegate::getOnlineParam(const std::string& key) { return android()->getOnlineParam(key); }
std::string CPlatformDelegate::getInstallAppPackages() { return android()->getInstallAppPackages(); }
std::string CPlatformDelegate::getTotalMemory() { return android()->getTotalMemory(); }
std::string CPlatformDelegate::getMemoryFree() { return android()->getMemoryFree(); }
std::string CPlatformDelegate::getInternalToatalSpace() { return android()->getInternalToatalSpace(); }
std::string CPlatformDelegate::getCurVersionName() { return android()->getCurVersionName(); }
int CPlatformDelegate::getCurVersionCode() { return android()->getCurVersionCode(); }
