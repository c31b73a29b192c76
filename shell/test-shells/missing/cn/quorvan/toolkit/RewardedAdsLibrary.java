package cn.quorvan.toolkit;

/** A rewarded-video class without the game's methods (one has the wrong signature). */
public final class RewardedAdsLibrary {
    private RewardedAdsLibrary() {}

    public static int isRewardedAdLoaded() { return 1; }
}
