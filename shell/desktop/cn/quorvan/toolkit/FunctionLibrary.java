package cn.quorvan.toolkit;

/**
 * The desktop stand-in for the phone shell's service class: banners, interstitials,
 * analytics, store and rating links, vibration and device facts. Ads come from the
 * simulated network (AdNetwork); everything else is logged.
 */
public final class FunctionLibrary {
    private FunctionLibrary() {}

    /** A banner has been shown. */
    public static native void onBannerShow();

    /** The interstitial that was shown has gone away. */
    public static native void onInterstitialClosed();

    // --- ads

    public static void startLoadAds() {
        AdNetwork.call("FunctionLibrary.startLoadAds()");
        AdNetwork.startBanner();
        AdNetwork.requestFull();
    }

    public static void doRequestFullAd() {
        AdNetwork.call("FunctionLibrary.doRequestFullAd()");
        AdNetwork.requestFull();
    }

    public static boolean isFullAdFinished() { return AdNetwork.fullLoaded(); }

    public static void doShowFullAd(boolean show) {
        AdNetwork.call("FunctionLibrary.doShowFullAd(" + show + ")");
        AdNetwork.showFull();
    }

    public static void setBannerVisible(boolean visible) {
        AdNetwork.call("FunctionLibrary.setBannerVisible(" + visible + ")");
        AdNetwork.setBannerVisible(visible);
    }

    public static void setBannerIsTop(boolean top) {
        AdNetwork.call("FunctionLibrary.setBannerIsTop(" + top + ")");
        AdNetwork.setBannerTop(top);
    }

    public static void setHalfBannerAdVisiable(boolean visible) { AdNetwork.call("FunctionLibrary.setHalfBannerAdVisiable(" + visible + ")"); }

    public static float getBannerHeight() { return AdNetwork.bannerHeight(); }

    public static void setHorizontalAlignment(int alignment) { AdNetwork.call("FunctionLibrary.setHorizontalAlignment(" + alignment + ")"); }

    public static void showAppWall() { AdNetwork.call("FunctionLibrary.showAppWall()"); }

    public static boolean canShowVedioAd() { return AdNetwork.videoLoaded(); }

    public static void doShowVedioAd() {
        AdNetwork.call("FunctionLibrary.doShowVedioAd()");
        AdNetwork.showVideo();
    }

    // --- analytics

    public static void doEventByName(String name) { AdNetwork.call("FunctionLibrary.doEventByName(" + name + ")"); }

    public static void doEventVaule(String name, int value) { AdNetwork.call("FunctionLibrary.doEventVaule(" + name + "," + value + ")"); }

    public static void doEventPageStart(String name) { AdNetwork.call("FunctionLibrary.doEventPageStart(" + name + ")"); }

    public static void doEventPageEnd(String name) { AdNetwork.call("FunctionLibrary.doEventPageEnd(" + name + ")"); }

    public static void setPlayerLevel(int level) { AdNetwork.call("FunctionLibrary.setPlayerLevel(" + level + ")"); }

    // --- links, sharing, dialogs

    public static void doRate() { AdNetwork.call("FunctionLibrary.doRate()"); }

    public static void doOpenStoreUrl(String url) { AdNetwork.call("FunctionLibrary.doOpenStoreUrl(" + url + ")"); }

    public static void doOpenStoreUrlForTavrello(String url) { AdNetwork.call("FunctionLibrary.doOpenStoreUrlForTavrello(" + url + ")"); }

    public static void doListDeveloperApps(String name) { AdNetwork.call("FunctionLibrary.doListDeveloperApps(" + name + ")"); }

    public static void doSendEmail() { AdNetwork.call("FunctionLibrary.doSendEmail()"); }

    public static void openWebUrl(String url) { AdNetwork.call("FunctionLibrary.openWebUrl(" + url + ")"); }

    public static void alert(String text) { AdNetwork.call("FunctionLibrary.alert(" + text + ")"); }

    public static void doShareImage(String a, String b, String c) { AdNetwork.call("FunctionLibrary.doShareImage(" + a + "," + b + "," + c + ")"); }

    /** The desktop has no photo album: nothing is copied. */
    public static boolean copyToPhoto(String path, String name) {
        AdNetwork.call("FunctionLibrary.copyToPhoto(" + path + "," + name + ")");
        return false;
    }

    // --- vibration

    public static void doShake(int ms) { AdNetwork.call("FunctionLibrary.doShake(" + ms + ")"); }

    public static void vibrate(int ms) { AdNetwork.call("FunctionLibrary.vibrate(" + ms + ")"); }

    public static void cancelVibrate() { AdNetwork.call("FunctionLibrary.cancelVibrate()"); }

    // --- device facts

    public static boolean isNetworkConnected() { return true; }

    public static String GetReleaseVersion() { return System.getProperty("os.version", ""); }

    public static String GetDeviceIdentify() { return "desktop"; }

    /** Online parameters come from system properties garage.online.KEY. */
    public static String GetOnlineParam(String key) { return System.getProperty("garage.online." + key, ""); }

    public static String GetInstallApps() { return ""; }

    public static String getTotalMemory() { return Long.toString(Runtime.getRuntime().maxMemory()); }

    public static String getMemoryFree() { return Long.toString(Runtime.getRuntime().freeMemory()); }

    public static String getInternalToatalSpace() { return Long.toString(new java.io.File(".").getTotalSpace()); }

    public static String getCurVersionName() { return "1.0"; }

    public static int getCurVersionCode() { return 1; }
}
