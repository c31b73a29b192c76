package cn.quorvan.toolkit;

/**
 * Control of the desktop shell for the runner's automation protocol and for tests:
 * switch the ad profile while running, send a report now, read what the shell did.
 */
public final class DesktopShell {
    private DesktopShell() {}

    /** "fill", "nofill", "cancel", "click" or "manual"; false (and no change) for anything else. */
    public static boolean setProfile(String profile) { return AdNetwork.setProfile(profile); }

    public static String profile() { return AdNetwork.profile(); }

    /** Multiplies every simulated delay (1 = real time, 0 = at once). */
    public static void setTimeScale(double scale) { AdNetwork.setTimeScale(scale); }

    /**
     * Sends a report now from a thread of its own: "banner", "closed", "viewed", "clicked",
     * "canceled" or "loaded"; returns once it has been delivered. False for an unknown kind.
     */
    public static boolean report(String kind) { return AdNetwork.report(kind); }

    /** What the shell did (calls, loads, reports), one line each, oldest first. */
    public static String log() { return AdNetwork.log(); }

    public static void clearLog() { AdNetwork.clearLog(); }

    /**
     * The calls the game made to the shell since the last takeCalls(), one a line
     * ("FunctionLibrary.setBannerVisible(false)", "RewardedAdsLibrary.requestAds()"), oldest
     * first. Every method that asks the shell to do something counts; the questions the game
     * asks (is an ad loaded, the banner's height, device facts) do not.
     */
    public static String takeCalls() { return AdNetwork.takeCalls(); }

    public static String bannerState() { return AdNetwork.bannerState(); }
}
