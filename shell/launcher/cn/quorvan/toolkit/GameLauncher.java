package cn.quorvan.toolkit;

import java.util.Locale;

/**
 * Starts the game from a plain Java process, as a phone's engine glue does: loads the game
 * library with System.loadLibrary (its JNI_OnLoad keeps this VM and binds the natives),
 * starts the game headless through the library's native entry, and runs its frames on this
 * thread, 60 a second in real time, while the shell's reports arrive on threads of their own.
 *
 * Usage: java -Djava.library.path=DIR -cp garage-launcher.jar:SHELL.jar
 *            cn.quorvan.toolkit.GameLauncher --resources DIR [--data-dir DIR]
 *            [--seconds S] [--until-banner]
 *
 * --seconds caps the run (default 5); --until-banner ends it as soon as the game has posted
 * its first "BannerShow" notice. Prints "launcher: locale ..." at start and
 * "launcher: status ..." (the native side's key=value words) at the end. Exit status 0, or 2
 * for bad arguments, 1 when the game cannot start.
 */
public final class GameLauncher {
    private GameLauncher() {}

    private static native boolean nativeStart(String resources, String writable);

    private static native void nativeFrame(float dt);

    private static native String nativeStatus();

    private static native void nativeStop();

    private static final float FRAME = 1f / 60f;

    public static void main(String[] args) throws InterruptedException {
        String resources = null;
        String dataDir = "";
        double seconds = 5;
        boolean untilBanner = false;
        for (int i = 0; i < args.length; i++) {
            String a = args[i];
            boolean hasValue = i + 1 < args.length;
            if (a.equals("--resources") && hasValue) {
                resources = args[++i];
            } else if (a.equals("--data-dir") && hasValue) {
                dataDir = args[++i];
            } else if (a.equals("--seconds") && hasValue) {
                try {
                    seconds = Double.parseDouble(args[++i]);
                } catch (NumberFormatException e) {
                    seconds = -1;
                }
                if (!(seconds >= 0)) usage("--seconds needs a number of seconds");
            } else if (a.equals("--until-banner")) {
                untilBanner = true;
            } else {
                usage("unknown argument " + a);
            }
        }
        if (resources == null) usage("--resources is required");

        System.loadLibrary("game");
        System.out.println("launcher: locale " + Locale.getDefault().toLanguageTag());
        if (!nativeStart(resources, dataDir)) {
            System.out.println("launcher: the game did not start");
            System.exit(1);
        }
        long frameNanos = Math.round(FRAME * 1e9);
        long end = System.nanoTime() + Math.round(seconds * 1e9);
        long next = System.nanoTime();
        while (System.nanoTime() < end) {
            nativeFrame(FRAME);
            if (untilBanner && notices(nativeStatus()) > 0) break;
            next += frameNanos;
            long wait = next - System.nanoTime();
            if (wait > 0) Thread.sleep(wait / 1_000_000, (int) (wait % 1_000_000));
            else next = System.nanoTime();
        }
        System.out.println("launcher: status " + nativeStatus());
        nativeStop();
    }

    /** The number after "notices=" in a status line, 0 when absent. */
    static int notices(String status) {
        for (String word : status.split(" ")) {
            if (word.startsWith("notices=")) {
                try {
                    return Integer.parseInt(word.substring("notices=".length()));
                } catch (NumberFormatException e) {
                    return 0;
                }
            }
        }
        return 0;
    }

    private static void usage(String problem) {
        System.err.println("launcher: " + problem);
        System.exit(2);
    }
}
