package cn.quorvan.toolkit;

/** The eager test shell's rewarded-video class: the natives and the launch call only. */
public final class RewardedAdsLibrary {
    private RewardedAdsLibrary() {}

    public static native void onRewardedAdViewed();

    public static native void onRewardedAdClicked();

    public static native void onRewardedAdCanceled();

    public static native void onNativeRewardedAdLoaded();

    public static void startLoadAds() { System.out.println("eager shell: RewardedAdsLibrary.startLoadAds"); }
}
