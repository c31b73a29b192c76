package cn.quorvan.toolkit;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * The recording test shell's control: every shell method records its call here as
 * "Class.method(arg,arg)", answers with a result the test set, and the test can make the
 * shell call a native entry from a Java thread of its own.
 */
public final class TestShell {
    private static final List<String> calls = new ArrayList<>();
    private static final List<Object[]> args = new ArrayList<>();
    private static final Map<String, String> results = new HashMap<>();

    private TestShell() {}

    static synchronized void record(String method, Object... a) {
        StringBuilder sb = new StringBuilder(method).append('(');
        for (int i = 0; i < a.length; i++) {
            if (i > 0) sb.append(',');
            sb.append(a[i]);
        }
        calls.add(sb.append(')').toString());
        args.add(a);
    }

    /** Every recorded call, oldest first, one per line. */
    public static synchronized String calls() { return String.join("\n", calls); }

    public static synchronized int callCount() { return calls.size(); }

    public static synchronized void clear() {
        calls.clear();
        args.clear();
    }

    /**
     * The code points of string argument `index` of the last recorded call, as
     * "U+XXXX U+XXXX ..." (ASCII, so the test reads it independent of string conversion).
     */
    public static synchronized String lastArgCodePoints(int index) {
        if (args.isEmpty()) return "";
        Object[] a = args.get(args.size() - 1);
        if (index < 0 || index >= a.length || !(a[index] instanceof String)) return "";
        StringBuilder sb = new StringBuilder();
        ((String) a[index]).codePoints().forEach(cp -> {
            if (sb.length() > 0) sb.append(' ');
            sb.append(String.format("U+%04X", cp));
        });
        return sb.toString();
    }

    /** What `method` answers from now on; "\\uXXXX" in the value is one UTF-16 unit. */
    public static synchronized void setResult(String method, String value) { results.put(method, unescape(value)); }

    public static synchronized void clearResults() { results.clear(); }

    static synchronized String result(String method, String fallback) {
        String v = results.get(method);
        return v == null ? fallback : v;
    }

    static boolean bool(String method) { return Boolean.parseBoolean(result(method, "false")); }

    static int integer(String method) { return Integer.parseInt(result(method, "0")); }

    static float number(String method) { return Float.parseFloat(result(method, "0")); }

    static String string(String method) { return result(method, ""); }

    private static String unescape(String s) {
        StringBuilder sb = new StringBuilder();
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            if (c == '\\' && i + 5 < s.length() && s.charAt(i + 1) == 'u') {
                sb.append((char) Integer.parseInt(s.substring(i + 2, i + 6), 16));
                i += 5;
            } else {
                sb.append(c);
            }
        }
        return sb.toString();
    }

    private static Runnable entry(String name) {
        switch (name) {
            case "onBannerShow": return FunctionLibrary::onBannerShow;
            case "onInterstitialClosed": return FunctionLibrary::onInterstitialClosed;
            case "onRewardedAdViewed": return RewardedAdsLibrary::onRewardedAdViewed;
            case "onRewardedAdClicked": return RewardedAdsLibrary::onRewardedAdClicked;
            case "onRewardedAdCanceled": return RewardedAdsLibrary::onRewardedAdCanceled;
            case "onNativeRewardedAdLoaded": return RewardedAdsLibrary::onNativeRewardedAdLoaded;
            default: return null;
        }
    }

    /**
     * Calls the native entry `name` on a new Java thread and waits for that thread to end.
     * Returns "" on success, otherwise what went wrong.
     */
    public static String fire(String name) {
        Runnable r = entry(name);
        if (r == null) return "unknown entry " + name;
        final String[] error = {""};
        Thread t = new Thread(() -> {
            try {
                r.run();
            } catch (Throwable e) {
                error[0] = e.toString();
            }
        }, "test-shell-" + name);
        t.setDaemon(true);
        t.start();
        try {
            t.join();
        } catch (InterruptedException e) {
            return e.toString();
        }
        return error[0];
    }
}
