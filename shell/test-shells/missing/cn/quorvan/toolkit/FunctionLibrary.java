package cn.quorvan.toolkit;

/**
 * A shell whose service class lacks the game's methods. The few methods it has carry the
 * right names with wrong signatures, so a lookup that ignored the signature would find them.
 */
public final class FunctionLibrary {
    private FunctionLibrary() {}

    public static void setPlayerLevel(String level) {}

    public static int getBannerHeight() { return 99; }

    public static void vibrate(long ms) {}
}
