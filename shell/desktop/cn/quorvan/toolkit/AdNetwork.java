package cn.quorvan.toolkit;

import java.util.ArrayList;
import java.util.List;

/**
 * The simulated ad network behind the desktop shell. A banner shows about 1 s after
 * loading starts, interstitials and rewarded videos are loaded about 2 s after a request,
 * and a shown ad is reported about 1.5 s later. Every report is sent from a daemon thread
 * of its own, as a real network's callbacks would arrive.
 *
 * Profiles: "fill" (everything loads, videos are watched), "nofill" (nothing ever loads),
 * "cancel" (videos are canceled), "click" (videos are clicked, then watched), "manual"
 * (everything loads at once and nothing is reported by itself: a shown ad waits for
 * report(kind), so a test decides what happens and when). Chosen at
 * start by the system property garage.shell.profile or the environment variable
 * GARAGE_SHELL_PROFILE; garage.shell.timescale / GARAGE_SHELL_TIMESCALE scales every delay.
 */
final class AdNetwork {
    static final long BANNER_DELAY_MS = 1000;
    static final long LOAD_DELAY_MS = 2000;
    static final long SHOW_DELAY_MS = 1500;
    static final long FOLLOW_UP_MS = 100;
    static final long DELIVERY_WAIT_MS = 5000;

    private static String profile = setting("garage.shell.profile", "GARAGE_SHELL_PROFILE", "fill");
    private static double timeScale = parseScale(setting("garage.shell.timescale", "GARAGE_SHELL_TIMESCALE", "1"));

    private static boolean bannerLoading, bannerShown, bannerVisible = true, bannerTop = true;
    private static boolean fullLoading, fullLoaded, fullShowing;
    private static boolean videoLoading, videoLoaded, videoShowing;
    private static final List<String> log = new ArrayList<>();
    private static final int LOG_LIMIT = 500;
    private static final List<String> calls = new ArrayList<>();
    private static final int CALLS_LIMIT = 2000;

    private AdNetwork() {}

    private static String setting(String property, String env, String fallback) {
        String v = System.getProperty(property);
        if (v == null || v.isEmpty()) v = System.getenv(env);
        return v == null || v.isEmpty() ? fallback : v;
    }

    private static double parseScale(String s) {
        try {
            double d = Double.parseDouble(s);
            return d >= 0 ? d : 1;
        } catch (NumberFormatException e) {
            return 1;
        }
    }

    static synchronized boolean setProfile(String p) {
        switch (p) {
            case "fill": case "nofill": case "cancel": case "click": case "manual":
                profile = p;
                note("profile " + p);
                return true;
            default:
                return false;
        }
    }

    static synchronized String profile() { return profile; }

    static synchronized void setTimeScale(double scale) { timeScale = scale >= 0 ? scale : 1; }

    static synchronized void note(String line) {
        log.add(line);
        if (log.size() > LOG_LIMIT) log.remove(0);
        if (Boolean.getBoolean("garage.shell.verbose")) System.out.println("[shell] " + line);
    }

    static synchronized String log() { return String.join("\n", log); }

    /** A call the game made to the shell, as "Class.method(args)": noted, and kept for takeCalls(). */
    static synchronized void call(String line) {
        calls.add(line);
        if (calls.size() > CALLS_LIMIT) calls.remove(0);
        note(line);
    }

    /** The calls since the last takeCalls(), one a line, oldest first; the list starts anew. */
    static synchronized String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    static synchronized void clearLog() { log.clear(); }

    /** Runs `report` on a new daemon thread after `delayMs` (scaled); the thread, started. */
    static synchronized Thread later(long delayMs, String name, Runnable report) {
        long ms = Math.round(delayMs * timeScale);
        Thread t = new Thread(() -> {
            try {
                if (ms > 0) Thread.sleep(ms);
                report.run();
            } catch (InterruptedException ignored) {
                Thread.currentThread().interrupt();
            } catch (Throwable e) {
                System.err.println("[shell] report " + name + " failed: " + e);
            }
        }, "shell-" + name);
        t.setDaemon(true);
        t.start();
        return t;
    }

    private static boolean fills() { return !profile.equals("nofill"); }

    private static boolean manual() { return profile.equals("manual"); }

    // --- banner

    static synchronized void startBanner() {
        if (bannerLoading || bannerShown) return;
        if (manual()) {
            // Loaded and on screen at once; the game hears of it on report("banner").
            bannerShown = true;
            note("banner shown (manual)");
            return;
        }
        bannerLoading = true;
        note("banner loading");
        later(BANNER_DELAY_MS, "banner", () -> {
            synchronized (AdNetwork.class) {
                bannerLoading = false;
                if (!fills()) return;
                bannerShown = true;
                note("banner shown");
            }
            FunctionLibrary.onBannerShow();
        });
    }

    static synchronized void setBannerVisible(boolean v) { bannerVisible = v; note("banner visible " + v); }

    static synchronized void setBannerTop(boolean top) { bannerTop = top; note("banner top " + top); }

    static synchronized float bannerHeight() { return bannerShown && bannerVisible ? 50f : 0f; }

    static synchronized String bannerState() {
        return "shown=" + bannerShown + " visible=" + bannerVisible + " top=" + bannerTop;
    }

    // --- interstitials

    static synchronized void requestFull() {
        if (fullLoaded || fullLoading) return;
        if (manual()) {
            fullLoaded = true;
            note("interstitial loaded");
            return;
        }
        fullLoading = true;
        note("interstitial loading");
        later(LOAD_DELAY_MS, "interstitial-load", () -> {
            synchronized (AdNetwork.class) {
                fullLoading = false;
                fullLoaded = fills();
                note(fullLoaded ? "interstitial loaded" : "interstitial no fill");
            }
        });
    }

    static synchronized boolean fullLoaded() { return fullLoaded; }

    static synchronized void showFull() {
        if (fullShowing) return;
        if (!fullLoaded) {
            // Nothing to show: report it gone at once so that the game never waits.
            note("interstitial show without fill");
            later(FOLLOW_UP_MS, "closed", FunctionLibrary::onInterstitialClosed);
            return;
        }
        fullLoaded = false;
        fullShowing = true;
        if (manual()) {
            note("interstitial shown (manual)");  // closed on report("closed")
            return;
        }
        note("interstitial shown");
        later(SHOW_DELAY_MS, "closed", () -> {
            synchronized (AdNetwork.class) {
                fullShowing = false;
                note("interstitial closed");
            }
            FunctionLibrary.onInterstitialClosed();
        });
    }

    // --- rewarded videos

    static synchronized void requestVideo() {
        if (videoLoaded || videoLoading) return;
        if (manual()) {
            videoLoaded = true;  // the loaded entry is called on report("loaded")
            note("video loaded");
            return;
        }
        videoLoading = true;
        note("video loading");
        later(LOAD_DELAY_MS, "video-load", () -> {
            boolean loaded;
            synchronized (AdNetwork.class) {
                videoLoading = false;
                videoLoaded = loaded = fills();
                note(loaded ? "video loaded" : "video no fill");
            }
            if (loaded) RewardedAdsLibrary.onNativeRewardedAdLoaded();
        });
    }

    static synchronized boolean videoLoaded() { return videoLoaded; }

    static synchronized void showVideo() {
        if (videoShowing) return;
        if (!videoLoaded) {
            note("video show without fill");
            later(FOLLOW_UP_MS, "canceled", RewardedAdsLibrary::onRewardedAdCanceled);
            return;
        }
        videoLoaded = false;
        videoShowing = true;
        if (manual()) {
            note("video shown (manual)");  // ends on report("viewed"), ("clicked"), ("canceled")
            return;
        }
        final String outcome = profile;
        note("video shown (" + outcome + ")");
        later(SHOW_DELAY_MS, "video-end", () -> {
            synchronized (AdNetwork.class) {
                videoShowing = false;
                note("video " + outcome);
            }
            switch (outcome) {
                case "cancel":
                    later(0, "canceled", RewardedAdsLibrary::onRewardedAdCanceled);
                    break;
                case "click":
                    // The player clicked through and came back: "viewed" follows "clicked",
                    // sent only once the click has been delivered.
                    later(0, "clicked", () -> {
                        RewardedAdsLibrary.onRewardedAdClicked();
                        later(FOLLOW_UP_MS, "viewed", RewardedAdsLibrary::onRewardedAdViewed);
                    });
                    break;
                default:
                    later(0, "viewed", RewardedAdsLibrary::onRewardedAdViewed);
                    break;
            }
            requestVideo();
        });
    }

    /**
     * Sends one report now, from a thread of its own, and returns once that thread has
     * delivered it (the game then takes it up on its main thread, in its next frame), so
     * that whoever asked knows it has arrived however fast frames run. False for an unknown
     * kind.
     */
    static boolean report(String kind) {
        Runnable r;
        switch (kind) {
            case "banner": r = FunctionLibrary::onBannerShow; break;
            case "closed": r = FunctionLibrary::onInterstitialClosed; break;
            case "viewed": r = RewardedAdsLibrary::onRewardedAdViewed; break;
            case "clicked": r = RewardedAdsLibrary::onRewardedAdClicked; break;
            case "canceled": r = RewardedAdsLibrary::onRewardedAdCanceled; break;
            case "loaded": r = RewardedAdsLibrary::onNativeRewardedAdLoaded; break;
            default: return false;
        }
        synchronized (AdNetwork.class) {
            note("report " + kind);
            // What the report says has happened ends a shown ad; in the manual profile the
            // next video then loads at once, as after a video of the other profiles.
            if (kind.equals("closed")) fullShowing = false;
            if (kind.equals("viewed") || kind.equals("canceled")) {
                boolean ended = videoShowing;
                videoShowing = false;
                if (ended && manual()) requestVideo();
            }
        }
        Thread delivery = later(0, kind, r);
        try {
            delivery.join(DELIVERY_WAIT_MS);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
        return true;
    }
}
