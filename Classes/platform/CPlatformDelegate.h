// The platform facade: every service of the app's Java shell (banner and interstitial ads,
// analytics events, store and rating links, vibration, device facts) behind one
// process-wide object. It keeps the banner's state and turns the shell's reports (banner
// shown, interstitial closed) into callbacks that run on the main thread after a short
// delay. Main thread only; the shell's native entries hand their work over first.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Ref.h"

namespace engine {
class CallFunc;
}

/// Horizontal placement of the banner, passed to the shell as an int.
enum EHAligment {
    EHAligmentLeft = 0,
    EHAligmentCenter = 1,
    EHAligmentRight = 2,
};

class CPlatformDelegate : public engine::Ref {
public:
    static CPlatformDelegate* getInstance();

    ~CPlatformDelegate() override;

    /// Run 0.5 s after each banner show. Retained while stored.
    virtual engine::CallFunc* getBannerShowCall() const { return m_bannerShowCall; }
    virtual void setBannerShowCall(engine::CallFunc* action);
    /// Run before every doRate. Retained while stored.
    virtual engine::CallFunc* getRateTouchCallBack() const { return m_rateTouchCallBack; }
    virtual void setRateTouchCallBack(engine::CallFunc* action);
    /// True when the last interstitial was closed through a click.
    virtual bool getIsClickCloseFinish() const { return m_isClickCloseFinish; }
    virtual void setIsClickCloseFinish(bool finished) { m_isClickCloseFinish = finished; }

    // --- ads
    void startLoadBannerAd();
    void doRequestFullAd();
    bool isFullAdFinished();
    void doShowInterstitialAd();
    void setBannerVisible(bool visible);
    void setBannerIsAtTop(bool top);
    bool getIsBannerShow() const { return m_isBannerShow; }
    bool getBannerIsAtTop() const { return m_bannerIsAtTop; }
    bool getBannerIsVisible() const { return m_bannerIsVisible; }
    void setHalfBannerAdVisiable(bool visible);
    /// The shell's banner height plus 15.
    float getBannerHeight();
    void doSetHorizontalAlignment(EHAligment alignment);
    bool isShowBannerToPhone() const { return true; }
    bool getCanPlayVedio();
    void doShowVedioAd();
    void showAppWall();
    /// Called once, 0.25 s after the next interstitial closes, then forgotten.
    void setFullAdClosedCallback(std::function<void()> fn) { m_fullAdClosedCallback = std::move(fn); }
    /// Called 0.5 s after each doVedioPlayCallBack; stays stored.
    void setVedioPlayEnd_callBack(std::function<void()> fn) { m_vedioPlayEndCallBack = std::move(fn); }

    // --- reports from the shell (main thread)
    void onBannerShow();
    void onFullAdClose();
    void onFullAdClickClose();
    void doVedioPlayCallBack();

    // --- analytics
    void doEventByName(const std::string& name);
    void doEventVaule(const std::string& name, int value);
    void doEventPageStart(const std::string& name);
    void doEventPageEnd(const std::string& name);
    void setPlayerLevel(int level);

    // --- links, sharing, dialogs
    void doRate();
    void doOpenStoreUrl(const std::string& url);
    void doOpenStoreUrlForTavrello(const std::string& url);
    void doListDeveloperApps(const std::string& name);
    void doSendEmail();
    void openWebUrl(const std::string& url);
    void doAlert(const std::string& text);
    void doShareImage(const std::string& a, const std::string& b, const std::string& c);
    /// The bool is not passed on; false when the shell cannot copy.
    bool doCopyPictureToPhoto(const std::string& path, const std::string& name, bool flag);

    // --- vibration
    /// Only while the shake switch is on.
    void doShake(int ms);
    /// Stored under "EnableShake".
    void setEnableShake(bool on);
    bool getEnableShake();
    void onVibrate(int ms);
    void onCancelVibrate();

    // --- device facts
    /// Asks the shell, then reports true whatever it said.
    bool isNetworkConnected();
    std::string getReleaseVersion();
    std::string getDeviceIdentify();
    std::string getOnlineParam(const std::string& key);
    std::string getInstallAppPackages();
    std::string getTotalMemory();
    std::string getMemoryFree();
    std::string getInternalToatalSpace();
    std::string getCurVersionName();
    int getCurVersionCode();
    bool isDeviceIPhoneX() const { return false; }
    bool isDeviceIPhoneXSh() const { return false; }
    bool isDeviceIPhoneXXh() const { return false; }

    // --- nothing on this platform
    void doShowMoreGames() {}
    void doPlaySound() {}
    void doSetAdBorderVisible() {}
    void doCallVoid_VoidFunctions() {}
    void doCallVoid_StrFunctions() {}
    void doCallVoid_StrIntFunctions() {}
    void doCallVoid_StrFloatFunctions() {}

private:
    CPlatformDelegate();
    /// Schedules fn once, `delay` s from now, under `key` on the main scheduler; when it fires
    /// it is off the scheduler before fn runs, so fn may schedule `key` again.
    void scheduleOnce(const char* key, float delay, std::function<void()> fn);
    void scheduleFullAdClosed();

    engine::CallFunc* m_bannerShowCall = nullptr;
    engine::CallFunc* m_rateTouchCallBack = nullptr;
    std::function<void()> m_fullAdClosedCallback;
    bool m_isClickCloseFinish = false;
    bool m_isBannerShow = false;
    bool m_bannerIsAtTop = true;
    bool m_bannerIsVisible = true;
    bool m_enableShake = false;
    std::function<void()> m_vedioPlayEndCallBack;
};
