package cn.quorvan.toolkit;

/** The desktop stand-in for the phone shell's rewarded-video class. */
public final class RewardedAdsLibrary {
    private RewardedAdsLibrary() {}

    public static native void onRewardedAdViewed();

    public static native void onRewardedAdClicked();

    public static native void onRewardedAdCanceled();

    public static native void onNativeRewardedAdLoaded();

    public static void startLoadAds() {
        AdNetwork.call("RewardedAdsLibrary.startLoadAds()");
        AdNetwork.requestVideo();
    }

    public static void requestAds() {
        AdNetwork.call("RewardedAdsLibrary.requestAds()");
        AdNetwork.requestVideo();
    }

    public static boolean isRewardedAdLoaded() { return AdNetwork.videoLoaded(); }

    public static void showReardedAd() {
        AdNetwork.call("RewardedAdsLibrary.showReardedAd()");
        AdNetwork.showVideo();
    }
}
