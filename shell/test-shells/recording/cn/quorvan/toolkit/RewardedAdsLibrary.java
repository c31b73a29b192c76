package cn.quorvan.toolkit;

/** Recording test shell for rewarded videos. */
public final class RewardedAdsLibrary {
    private RewardedAdsLibrary() {}

    public static native void onRewardedAdViewed();
    public static native void onRewardedAdClicked();
    public static native void onRewardedAdCanceled();
    public static native void onNativeRewardedAdLoaded();

    public static void startLoadAds() {
        TestShell.record("RewardedAdsLibrary.startLoadAds");
    }

    public static void requestAds() {
        TestShell.record("RewardedAdsLibrary.requestAds");
    }

    public static boolean isRewardedAdLoaded() {
        TestShell.record("RewardedAdsLibrary.isRewardedAdLoaded");
        return TestShell.bool("isRewardedAdLoaded");
    }

    public static void showReardedAd() {
        TestShell.record("RewardedAdsLibrary.showReardedAd");
    }
}
