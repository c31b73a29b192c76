// The phone side of the platform facade: each operation is one static Java call on the
// shell's service class (CJavaHelper's class name), with no state of its own.
#pragma once

#include <string>

#include "platform/CSingleton.h"

class CAndroidIosDelegate : public CSingleton<CAndroidIosDelegate> {
public:
    void startLoadBannerAd();
    void doRequestFullAd();
    bool isFullAdFinished();
    void doShowInterstitialAd();
    void setBannerVisible(bool visible);
    void setBannerIsAtTop(bool top);
    void doRate();
    void doEventByName(const std::string& name);
    void doEventVaule(const std::string& name, int value);
    void doEventPageStart(const std::string& name);
    void doEventPageEnd(const std::string& name);
    void setPlayerLevel(int level);
    bool getCanPlayVedio();
    void doShowVedioAd();
    void setHalfBannerAdVisiable(bool visible);
    float getBannerHeight();
    void doSetHorizontalAlignment(int alignment);
    void showAppWall();
    void doOpenStoreUrl(const std::string& url);
    void doOpenStoreUrlForTavrello(const std::string& url);
    void doListDeveloperApps(const std::string& name);
    void doSendEmail();
    void openWebUrl(const std::string& url);
    void doAlert(const std::string& text);
    void doShareImage(const std::string& a, const std::string& b, const std::string& c);
    bool doCopyPictureToPhoto(const std::string& path, const std::string& name);
    void doShake(int ms);
    void onVibrate(int ms);
    void onCancelVibrate();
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

    /// Hands a finished video to the facade; no shell entry calls it.
    void onVedioAdEnd();

private:
    friend class CSingleton<CAndroidIosDelegate>;
    CAndroidIosDelegate() = default;
};
