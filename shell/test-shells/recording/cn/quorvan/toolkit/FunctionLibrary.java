package cn.quorvan.toolkit;

/** Recording test shell: every method records its call in TestShell and answers what the test set. */
public final class FunctionLibrary {
    private FunctionLibrary() {}

    public static native void onBannerShow();
    public static native void onInterstitialClosed();

    public static void startLoadAds() {
        TestShell.record("FunctionLibrary.startLoadAds");
    }

    public static void doRequestFullAd() {
        TestShell.record("FunctionLibrary.doRequestFullAd");
    }

    public static boolean isFullAdFinished() {
        TestShell.record("FunctionLibrary.isFullAdFinished");
        return TestShell.bool("isFullAdFinished");
    }

    public static void doShowFullAd(boolean a0) {
        TestShell.record("FunctionLibrary.doShowFullAd", a0);
    }

    public static void setBannerVisible(boolean a0) {
        TestShell.record("FunctionLibrary.setBannerVisible", a0);
    }

    public static void setBannerIsTop(boolean a0) {
        TestShell.record("FunctionLibrary.setBannerIsTop", a0);
    }

    public static void doRate() {
        TestShell.record("FunctionLibrary.doRate");
    }

    public static void doEventByName(String a0) {
        TestShell.record("FunctionLibrary.doEventByName", a0);
    }

    public static void doEventVaule(String a0, int a1) {
        TestShell.record("FunctionLibrary.doEventVaule", a0, a1);
    }

    public static void doEventPageStart(String a0) {
        TestShell.record("FunctionLibrary.doEventPageStart", a0);
    }

    public static void doEventPageEnd(String a0) {
        TestShell.record("FunctionLibrary.doEventPageEnd", a0);
    }

    public static void setPlayerLevel(int a0) {
        TestShell.record("FunctionLibrary.setPlayerLevel", a0);
    }

    public static boolean canShowVedioAd() {
        TestShell.record("FunctionLibrary.canShowVedioAd");
        return TestShell.bool("canShowVedioAd");
    }

    public static void doShowVedioAd() {
        TestShell.record("FunctionLibrary.doShowVedioAd");
    }

    public static void setHalfBannerAdVisiable(boolean a0) {
        TestShell.record("FunctionLibrary.setHalfBannerAdVisiable", a0);
    }

    public static float getBannerHeight() {
        TestShell.record("FunctionLibrary.getBannerHeight");
        return TestShell.number("getBannerHeight");
    }

    public static void setHorizontalAlignment(int a0) {
        TestShell.record("FunctionLibrary.setHorizontalAlignment", a0);
    }

    public static void showAppWall() {
        TestShell.record("FunctionLibrary.showAppWall");
    }

    public static void doOpenStoreUrl(String a0) {
        TestShell.record("FunctionLibrary.doOpenStoreUrl", a0);
    }

    public static void doOpenStoreUrlForTavrello(String a0) {
        TestShell.record("FunctionLibrary.doOpenStoreUrlForTavrello", a0);
    }

    public static void doListDeveloperApps(String a0) {
        TestShell.record("FunctionLibrary.doListDeveloperApps", a0);
    }

    public static void doSendEmail() {
        TestShell.record("FunctionLibrary.doSendEmail");
    }

    public static void openWebUrl(String a0) {
        TestShell.record("FunctionLibrary.openWebUrl", a0);
    }

    public static void alert(String a0) {
        TestShell.record("FunctionLibrary.alert", a0);
    }

    public static void doShareImage(String a0, String a1, String a2) {
        TestShell.record("FunctionLibrary.doShareImage", a0, a1, a2);
    }

    public static boolean copyToPhoto(String a0, String a1) {
        TestShell.record("FunctionLibrary.copyToPhoto", a0, a1);
        return TestShell.bool("copyToPhoto");
    }

    public static void doShake(int a0) {
        TestShell.record("FunctionLibrary.doShake", a0);
    }

    public static void vibrate(int a0) {
        TestShell.record("FunctionLibrary.vibrate", a0);
    }

    public static void cancelVibrate() {
        TestShell.record("FunctionLibrary.cancelVibrate");
    }

    public static boolean isNetworkConnected() {
        TestShell.record("FunctionLibrary.isNetworkConnected");
        return TestShell.bool("isNetworkConnected");
    }

    public static String GetReleaseVersion() {
        TestShell.record("FunctionLibrary.GetReleaseVersion");
        return TestShell.string("GetReleaseVersion");
    }

    public static String GetDeviceIdentify() {
        TestShell.record("FunctionLibrary.GetDeviceIdentify");
        return TestShell.string("GetDeviceIdentify");
    }

    public static String GetOnlineParam(String a0) {
        TestShell.record("FunctionLibrary.GetOnlineParam", a0);
        return TestShell.string("GetOnlineParam");
    }

    public static String GetInstallApps() {
        TestShell.record("FunctionLibrary.GetInstallApps");
        return TestShell.string("GetInstallApps");
    }

    public static String getTotalMemory() {
        TestShell.record("FunctionLibrary.getTotalMemory");
        return TestShell.string("getTotalMemory");
    }

    public static String getMemoryFree() {
        TestShell.record("FunctionLibrary.getMemoryFree");
        return TestShell.string("getMemoryFree");
    }

    public static String getInternalToatalSpace() {
        TestShell.record("FunctionLibrary.getInternalToatalSpace");
        return TestShell.string("getInternalToatalSpace");
    }

    public static String getCurVersionName() {
        TestShell.record("FunctionLibrary.getCurVersionName");
        return TestShell.string("getCurVersionName");
    }

    public static int getCurVersionCode() {
        TestShell.record("FunctionLibrary.getCurVersionCode");
        return TestShell.integer("getCurVersionCode");
    }
}
