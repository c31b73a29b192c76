// Command-line options of the desktop runner.
#pragma once

#include <string>

namespace garage_desktop {

struct Options {
    bool headless = false;
    bool windowed = false;         ///< asked for explicitly (--window)
    std::string resources;         ///< resource root; default: the build's baked set
    std::string dataDir;           ///< writable folder; default $XDG_DATA_HOME/garage
    std::string lang;              ///< locale such as zh_CN; default from the environment
    bool hasSeed = false;
    unsigned long long seed = 0;
    bool java = true;
    std::string shellClassPath;    ///< replaces the desktop shell's jar
    std::string adsProfile;        ///< the desktop shell's starting ad profile
    bool driver = false;           ///< the automation protocol on stdin/stdout
    std::string script;            ///< the automation protocol from a file
    std::string screenshots;       ///< folder for scene screenshots (headless runs)
    float seconds = 8.f;           ///< headless run length without --driver/--script
    bool startupReport = false;    ///< headless: report start-up timings and stop at the full bar
    bool noDraw = false;           ///< headless: frames run their logic, drawing only for a picture
    int width = 0, height = 0;     ///< frame size; 0: the game's own choice
    std::string title;
    long long monkeyEvents = 0;    ///< headless: this many random events, the invariants after each
    long long monkeyFaultAt = 0;   ///< the monkey's self-test: a fault planted before this event
    std::string monkeyFault = "coins";  ///< what is planted: coins, stuck or half-booking
    int monkeyKills = 0;           ///< percent of the monkey's restarts that are a SIGKILL
    int monkeyIdleEvery = 20;      ///< the monkey's check that input is taken, every N events
    bool loseContext = false;      ///< every protocol "background" also loses the GL context
    bool help = false;
};

/// Parses argv; on a bad argument returns false and sets `error`.
bool parseOptions(int argc, char** argv, Options& out, std::string& error);
const char* usageText();
/// One of the desktop shell's ad profiles.
bool isAdsProfile(const std::string& profile);

}  // namespace garage_desktop
