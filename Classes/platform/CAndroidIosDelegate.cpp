/*
 * Forwards platform operations to static Java methods, through the CJavaHelper helper whose name
 * spells out the return and argument types. The class name is read again for each forwarded call,
 * so a setClassName takes effect from the next one. Results are returned unchecked, so false, 0 or
 * an empty string can also mean that the Java call failed. onVedioAdEnd runs the other way, from
 * here into CPlatformDelegate.
 */
#include "platform/CAndroidIosDelegate.h"

#include "platform/CJavaHelper.h"
#include "platform/CPlatformDelegate.h"

namespace {
// The reference stays valid because CSingleton never frees its instance.
const std::string& cls() { return CJavaHelper::getInstance()->getClassName(); }
using J = CJavaHelper;
}  // namespace

// Shares its Java method name with CAdsDelegate::startLoadAds; only the class name passed along
// tells the two calls apart.
void CAndroidIosDelegate::startLoadBannerAd() { J::callStaticVoidVoidFunction(cls(), "startLoadAds"); }
void CAndroidIosDelegate::doRequestFullAd() { J::callStaticVoidVoidFunction(cls(), "doRequestFullAd"); }
bool CAndroidIosDelegate::isFullAdFinished() { return J::callStaticBoolVoidFunction(cls(), "isFullAdFinished"); }
// The flag is fixed at true, so callers have no say in it.
void CAndroidIosDelegate::doShowInterstitialAd() { J::callStaticVoidBoolFunction(cls(), "doShowFullAd", true); }
void CAndroidIosDelegate::setBannerVisible(bool visible) { J::callStaticVoidBoolFunction(cls(), "setBannerVisible", visible); }
// The Java name is setBannerIsTop, without "At". Methods are looked up by name and signature at
// run time, so a mismatch still compiles and shows up only as a call that does nothing.
void CAndroidIosDelegate::setBannerIsAtTop(bool top) { J::callStaticVoidBoolFunction(cls(), "setBannerIsTop", top); }
void CAndroidIosDelegate::doRate() { J::callStaticVoidVoidFunction(cls(), "doRate"); }
void CAndroidIosDelegate::doEventByName(const std::string& name) { J::callStaticVoidStringFunction(cls(), "doEventByName", name); }
void CAndroidIosDelegate::doEventVaule(const std::string& name, int value) {
    J::callStaticVoidString_IntFunction(cls(), "doEventVaule", name, value);
}
void CAndroidIosDelegate::doEventPageStart(const std::string& name) {
    J::callStaticVoidStringFunction(cls(), "doEventPageStart", name);
}
void CAndroidIosDelegate::doEventPageEnd(const std::string& name) { J::callStaticVoidStringFunction(cls(), "doEventPageEnd", name); }
void CAndroidIosDelegate::setPlayerLevel(int level) { J::callStaticVoidIntFunction(cls(), "setPlayerLevel", level); }
// A missing Java method also gives false, which reads as no video to play.
bool CAndroidIosDelegate::getCanPlayVedio() { return J::callStaticBoolVoidFunction(cls(), "canShowVedioAd"); }
void CAndroidIosDelegate::doShowVedioAd() { J::callStaticVoidVoidFunction(cls(), "doShowVedioAd"); }
void CAndroidIosDelegate::setHalfBannerAdVisiable(bool visible) {
    J::callStaticVoidBoolFunction(cls(), "setHalfBannerAdVisiable", visible);
}
// Gives 0.0 when the call fails, before the 15 that CPlatformDelegate adds.
float CAndroidIosDelegate::getBannerHeight() { return J::callStaticFloatVoidFunction(cls(), "getBannerHeight"); }
// Takes the EHAligment values as a plain int (0 left, 1 center, 2 right) and passes others on
// unchecked.
void CAndroidIosDelegate::doSetHorizontalAlignment(int alignment) {
    J::callStaticVoidIntFunction(cls(), "setHorizontalAlignment", alignment);
}
void CAndroidIosDelegate::showAppWall() { J::callStaticVoidVoidFunction(cls(), "showAppWall"); }
void CAndroidIosDelegate::doOpenStoreUrl(const std::string& url) { J::callStaticVoidStringFunction(cls(), "doOpenStoreUrl", url); }
void CAndroidIosDelegate::doOpenStoreUrlForTavrello(const std::string& url) {
    J::callStaticVoidStringFunction(cls(), "doOpenStoreUrlForTavrello", url);
}
void CAndroidIosDelegate::doListDeveloperApps(const std::string& name) {
    J::callStaticVoidStringFunction(cls(), "doListDeveloperApps", name);
}
void CAndroidIosDelegate::doSendEmail() { J::callStaticVoidVoidFunction(cls(), "doSendEmail"); }
void CAndroidIosDelegate::openWebUrl(const std::string& url) { J::callStaticVoidStringFunction(cls(), "openWebUrl", url); }
void CAndroidIosDelegate::doAlert(const std::string& text) { J::callStaticVoidStringFunction(cls(), "alert", text); }
// All three arguments are strings, so the compiler can't catch a swapped order; they reach Java as
// a, b, c.
void CAndroidIosDelegate::doShareImage(const std::string& a, const std::string& b, const std::string& c) {
    J::callStaticVoidString3Function(cls(), "doShareImage", a, b, c);
}
bool CAndroidIosDelegate::doCopyPictureToPhoto(const std::string& path, const std::string& name) {
    return J::callStaticBoolString2Function(cls(), "copyToPhoto", path, name);
}
void CAndroidIosDelegate::doShake(int ms) { J::callStaticVoidIntFunction(cls(), "doShake", ms); }
// The false keeps a missing vibrate method silent, whereas doShake leaves the default and would
// bring up the message box.
void CAndroidIosDelegate::onVibrate(int ms) { J::callStaticVoidIntFunction(cls(), "vibrate", ms, false); }
void CAndroidIosDelegate::onCancelVibrate() { J::callStaticVoidVoidFunction(cls(), "cancelVibrate"); }
bool CAndroidIosDelegate::isNetworkConnected() { return J::callStaticBoolVoidFunction(cls(), "isNetworkConnected"); }
// Java names are case-sensitive, and this one starts with a capital G, unlike getTotalMemory
// below.
std::string CAndroidIosDelegate::getReleaseVersion() { return J::callStaticStringVoidFunction(cls(), "GetReleaseVersion"); }
std::string CAndroidIosDelegate::getDeviceIdentify() { return J::callStaticStringVoidFunction(cls(), "GetDeviceIdentify"); }
// An empty result doesn't prove that the key has an empty value, since a failed call returns the
// same.
std::string CAndroidIosDelegate::getOnlineParam(const std::string& key) {
    return J::callStaticString_StringFunction(cls(), "GetOnlineParam", key);
}
std::string CAndroidIosDelegate::getInstallAppPackages() { return J::callStaticStringVoidFunction(cls(), "GetInstallApps"); }
std::string CAndroidIosDelegate::getTotalMemory() { return J::callStaticStringVoidFunction(cls(), "getTotalMemory"); }
std::string CAndroidIosDelegate::getMemoryFree() { return J::callStaticStringVoidFunction(cls(), "getMemoryFree"); }
std::string CAndroidIosDelegate::getInternalToatalSpace() {
    return J::callStaticStringVoidFunction(cls(), "getInternalToatalSpace");
}
std::string CAndroidIosDelegate::getCurVersionName() { return J::callStaticStringVoidFunction(cls(), "getCurVersionName"); }
int CAndroidIosDelegate::getCurVersionCode() { return J::callStaticIntVoidFunction(cls(), "getCurVersionCode"); }

// Call it on the main thread, as the facade requires; the stored end callback then runs 0.5 s
// later.
void CAndroidIosDelegate::onVedioAdEnd() { CPlatformDelegate::getInstance()->doVedioPlayCallBack(); }
