/*
 * Turns the command line into an Options in one pass from left to right, then checks the
 * combinations that exclude each other once all arguments are known. The first bad argument ends
 * the parse with a message in `error`; nothing is printed here, neither that message nor the usage
 * text. Values are stored as they are read, so after a failure the Options holds whatever came
 * before the bad argument.
 */
#include "desktop/Options.h"

#include <cstdlib>
#include <cstring>

namespace garage_desktop {

// The match is exact and case-sensitive, and an empty name is no profile. The same five names are
// spelled out in the usage text and in the --ads error message, so a new profile has to be added
// in all three places.
bool isAdsProfile(const std::string& profile) {
    for (const char* p : {"fill", "nofill", "cancel", "click", "manual"})
        if (profile == p) return true;
    return false;
}

// One string literal in adjacent pieces: it lives as long as the program and the caller must not
// free it. The defaults it quotes (8 seconds, 20 events, 0 percent, coins) are written by hand and
// have to follow the initial values in Options.
const char* usageText() {
    return "usage: garage [options]\n"
           "  --headless            no window; frames run as fast as they can\n"
           "  --window              a window even without DISPLAY checks\n"
           "  --resources DIR       resource root (default: the build's baked set)\n"
           "  --data-dir DIR        writable folder for the saved game (one runner at a time:\n"
           "                        a folder in use by another process stops the start)\n"
           "                        (default: $XDG_DATA_HOME/garage or ~/.local/share/garage)\n"
           "  --lang LOCALE         locale for the language folder, e.g. zh_CN or en_US\n"
           "  --seed N              seed of the engine's random generator\n"
           "  --no-java             run without a Java VM (ads and shell calls do nothing)\n"
           "  --shell-classpath CP  class path replacing the desktop shell\n"
           "  --ads PROFILE         the desktop shell's ad profile: fill, nofill, cancel, click,\n"
           "                        manual (ads load at once, report only when told)\n"
           "  --driver              automation protocol on standard input and output\n"
           "  --script FILE         automation protocol commands from a file\n"
           "  --screenshots DIR     headless: a screenshot of each scene it passes through, once\n"
           "                        settled, named after what it shows (NN-showroom.png ...)\n"
           "  --seconds S           headless run length without --driver/--script (default 8)\n"
           "  --startup-report      headless: print start-up timings, stop when the home page is full\n"
           "  --no-draw             headless: frames run the scenes' logic and actions but draw\n"
           "                        nothing, except the picture a screenshot asks for\n"
           "  --monkey N            headless soak: N random events (taps, taps on what can be\n"
           "                        tapped, presses, drags, swipes, the back key, background\n"
           "                        and foreground, ad reports and profiles, the clock moving on)\n"
           "                        with frames between, in episodes that each play one area\n"
           "                        (showroom, wheel, garage stations, level selection, road\n"
           "                        race, lane run), begun by a restart from a record that\n"
           "                        allows it; the record's and the scenes' invariants checked\n"
           "                        after each event, the bookings after each kill, and every\n"
           "                        --monkey-idle-every events that input is taken again within\n"
           "                        15 s of scene time. The back\n"
           "                        key's end of the app starts it again on the same data\n"
           "                        folder. With --seed S the same events again (without, a\n"
           "                        seed is chosen and reported). A broken invariant stops it\n"
           "                        with the seed, the event number and the last 50 events on\n"
           "                        standard error, exit code 1; at the end it prints the events\n"
           "                        per area and the share that changed something\n"
           "  --monkey-kills P      P percent (0 to 100, default 0) of the monkey's restarts are\n"
           "                        a SIGKILL at a random moment (after a store commit or a frame\n"
           "                        of play or of a launch), from a supervising process\n"
           "  --monkey-idle-every N the input check every N events (default 20)\n"
           "  --monkey-fault-at K   the monkey's self-test: plants a fault before event K\n"
           "  --monkey-fault KIND   what it plants: coins (coins of -1, the default), stuck (a\n"
           "                        layer that swallows every touch over the scene) or\n"
           "                        half-booking (a wash stage stored without its charge, then\n"
           "                        a kill)\n"
           "  --lose-context        every \"background\" also destroys the GL context (and the\n"
           "                        window's surface) and makes a new one, as a phone may; the\n"
           "                        next frame makes every GL object again. With --monkey, the\n"
           "                        monkey draws (headless, --size or 160x90) and its events\n"
           "                        include \"context lose\"\n"
           "  --size WxH            window frame size\n"
           "  --title TEXT          window title\n";
}

// Starts at argv[1], as argv[0] is the program. Options that are not named keep the value they
// came in with, so the defaults hold only if the caller passes a fresh Options. When an option is
// repeated the last one counts. --help only sets its flag: the parse goes on, and a bad argument
// after it still fails.
bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves `i` past it, so the loop does not read the value as an
        // option. The value is taken whatever it looks like: "--title --headless" sets the title
        // to "--headless" and leaves headless off. As the last argument, --title fails with
        // "--title needs a value".
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--window") o.windowed = true;
        else if (a == "--resources") { if (!value(o.resources)) return false; }
        else if (a == "--data-dir") { if (!value(o.dataDir)) return false; }
        else if (a == "--lang") { if (!value(o.lang)) return false; }
        else if (a == "--seed") {
            if (!value(v)) return false;
            char* end = nullptr;
            o.seed = std::strtoull(v.c_str(), &end, 10);
            // strtoull leaves `end` at the first character it could not use, so anything but the
            // closing zero there means trailing text: "42" is taken, "42x" stops at the x and is
            // refused.
            if (!end || *end) { error = "--seed needs a number"; return false; }
            // Kept apart from the number because 0 is a seed like any other and cannot stand for
            // "none given".
            o.hasSeed = true;
        }
        else if (a == "--no-java") o.java = false;
        else if (a == "--shell-classpath") { if (!value(o.shellClassPath)) return false; }
        else if (a == "--ads") {
            if (!value(o.adsProfile)) return false;
            // The name is checked here so that a misspelt profile stops the start with a message
            // that lists the valid ones.
            if (!isAdsProfile(o.adsProfile)) {
                error = "unknown --ads profile '" + o.adsProfile + "' (fill, nofill, cancel, click or manual)";
                return false;
            }
        }
        else if (a == "--driver") o.driver = true;
        else if (a == "--script") { if (!value(o.script)) return false; }
        else if (a == "--screenshots") { if (!value(o.screenshots)) return false; }
        else if (a == "--seconds") {
            if (!value(v)) return false;
            o.seconds = std::strtof(v.c_str(), nullptr);
            // strtof returns 0 for text that is no number, so "abc" is refused by the same test as
            // "0" and "-3".
            if (o.seconds <= 0) { error = "--seconds needs a positive number"; return false; }
        }
        else if (a == "--size") {
            if (!value(v)) return false;
            // sscanf counts the numbers it filled in: "160x90" gives 2, "160" only 1. Zero is
            // refused because a width and height of 0 in Options mean that the game chooses its
            // own size.
            if (std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 || o.height <= 0) {
                error = "--size needs WxH";
                return false;
            }
        }
        else if (a == "--monkey" || a == "--monkey-fault-at") {
            if (!value(v)) return false;
            char* end = nullptr;
            long long n = std::strtoll(v.c_str(), &end, 10);
            // Zero is refused since a monkeyEvents of 0 means no soak, as the check after the loop
            // reads it. The message is built from `a`, so it names whichever of the two options
            // was given.
            if (v.empty() || !end || *end || n < 1) { error = a + " needs a count of 1 or more"; return false; }
            (a == "--monkey" ? o.monkeyEvents : o.monkeyFaultAt) = n;
        }
        else if (a == "--monkey-kills" || a == "--monkey-idle-every") {
            if (!value(v)) return false;
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            const bool kills = a == "--monkey-kills";
            // The lower bound is 0 for the kills, where 0 percent is a valid choice, and 1 for the
            // interval. The test for an empty text is needed for the kills: strtol reads it as 0,
            // which would pass as a percentage. The upper bounds also keep the cast to int exact.
            // So --monkey-kills takes 100 and refuses 101, while --monkey-idle-every takes both.
            if (v.empty() || !end || *end || n < (kills ? 0 : 1) || n > (kills ? 100 : 1000000)) {
                error = a + (kills ? " needs a percent from 0 to 100" : " needs a count of 1 or more");
                return false;
            }
            (kills ? o.monkeyKills : o.monkeyIdleEvery) = static_cast<int>(n);
        }
        else if (a == "--monkey-fault") {
            if (!value(o.monkeyFault)) return false;
            // Only a value given on the command line comes through here; without the option the
            // initial "coins" stays.
            if (o.monkeyFault != "coins" && o.monkeyFault != "stuck" && o.monkeyFault != "half-booking") {
                error = "unknown --monkey-fault '" + o.monkeyFault + "' (coins, stuck or half-booking)";
                return false;
            }
        }
        else if (a == "--startup-report") o.startupReport = true;
        else if (a == "--no-draw") o.noDraw = true;
        else if (a == "--lose-context") o.loseContext = true;
        else if (a == "--title") { if (!value(o.title)) return false; }
        else if (a == "--help" || a == "-h") o.help = true;
        else { error = "unknown option " + a; return false; }
    }
    // Checked after the loop so that the order of the arguments makes no difference: "--monkey 5
    // --driver" and "--driver --monkey 5" both fail. --headless need not be given along with
    // --monkey.
    if (o.monkeyEvents > 0 && (o.driver || !o.script.empty() || o.startupReport || o.windowed)) {
        error = "--monkey runs headless on its own: not with --driver, --script, --startup-report or --window";
        return false;
    }
    // Only an explicit --window conflicts; --no-draw without --headless passes this check.
    if (o.noDraw && o.windowed) {
        error = "--no-draw is for headless runs: not with --window";
        return false;
    }
    return true;
}

}  // namespace garage_desktop
