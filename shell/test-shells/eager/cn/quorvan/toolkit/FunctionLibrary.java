package cn.quorvan.toolkit;

/**
 * Test shell whose service class reports a banner from its static initialiser, before any
 * method of it has been called, as a shell that starts its ad network when it is loaded
 * would. The natives must already be bound then. The outcome is kept for initReport() and
 * printed on standard output.
 */
public final class FunctionLibrary {
    private FunctionLibrary() {}

    public static native void onBannerShow();

    public static native void onInterstitialClosed();

    private static final String INIT_REPORT;

    static {
        String report;
        try {
            onBannerShow();
            report = "reported";
        } catch (UnsatisfiedLinkError e) {
            report = "unlinked " + e.getMessage();
        }
        INIT_REPORT = report;
        System.out.println("eager shell: banner at class initialisation " + INIT_REPORT);
    }

    /** "reported", or "unlinked ..." when onBannerShow was not bound yet. */
    public static String initReport() { return INIT_REPORT; }

    public static void startLoadAds() { System.out.println("eager shell: startLoadAds"); }

    public static void setBannerVisible(boolean visible) {}
}
