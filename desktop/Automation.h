// The automation protocol: one command a line in, one answer a line out ("ok ..." or
// "error <reason>"). Answers that carry several lines ("tree", "log N") say
// "ok <n>" and the n lines follow. Every line gets its answer: an empty line, or one of
// spaces only, "error empty command"; a line holding a NUL byte "error the line holds a
// NUL byte". A script (--script) skips empty lines and comments ("#" first).
//
// Commands:
//   frames N | wait SECONDS                                time (scene time)
//   tap X Y | drag X1 Y1 X2 Y2 FRAMES                      one finger (touch id 0)
//   press [ID] X Y | move [ID] X Y | release [ID] X Y      finger ID (0 to 9; 0 when left
//        out), so a second finger can press while the first one drags: "press 1 X Y"
//   tap-node NAME                                          taps the first node named NAME
//        that the player can see, where it can be seen (its centre, or the middle of the
//        part that shows); "error the node named NAME is clipped|offscreen" when every
//        visible one is hidden by a scroll view or clipping node or off the screen
//   Every touch must land on the screen (the visible design area, 0,0 to 1280,720 in the
//   game's design): a point outside it is refused with "error X,Y is off the screen ...".
//   key back | key escape | key backspace                  the back key, as the desktop
//        window delivers Escape and Backspace (the desktop's back keys)
//   tap-frame NAME [K]                                     taps the K-th (1 = first, the
//        default) node the player can see whose picture is the sprite frame or file NAME
//        (for a push button, the picture of the state it shows), front-most first, where
//        it can be seen; answers "ok tap-frame X,Y"
//   scene | find NAME | tree | screenshot FILE | missing | log N
//        A picture is known however the sprite was made (from a file, a frame name, or a
//        frame object, which carries its name).
//   missing answers "ok N NAME ...": the files and frames the engine reported missing and
//        the characters no font has, as U+XXXX@FONTFILE (one per character and label font)
//   find-frame NAME                                        the nodes the player can see
//        whose picture is NAME, front-most first (the order tap-frame counts in):
//        "ok N | pos=X,Y size=WxH opacity=O | ...", pos the centre; " tap=X,Y" after the
//        size where part of the node is hidden and the tap goes elsewhere. What a hidden
//        ancestor, a scroll view or clipping node, or the edge of the screen hides is left
//        out (find NAME shows it with hidden=clipped or hidden=offscreen).
//   find NAME                                              every node named NAME (or
//        showing the picture NAME): "ok N | pos=X,Y size=WxH visible=0|1 opacity=O | ...",
//        with " hidden=clipped" or " hidden=offscreen" after visible=1 for a node the
//        player cannot see all the same
//   context lose                                           destroys the GL context (in a
//        window, the window too) and makes a new one, as a phone does in the background;
//        the last frame is drawn again at once, so the picture stays that of the same scene
//        time; answers "ok context lose ms=T objects_ms=O textures=N read=R made=M kept=K":
//        the wall time from the loss to the frame drawn again (the GPU done with it), of it
//        the making of the GL objects, and the textures uploaded again (R read again from
//        their files, M made again by their sources, K from pixels kept). With the runner's
//        --lose-context, every "background" loses the context too (and the first frame
//        after "foreground" makes the objects again)
//   get KEY | set KEY VALUE | unset KEY | background | foreground
//        get answers the stored value, or for a key never written the default the game
//        reads for it ("error no value for KEY" only for a key the game gives no default);
//        set writes a value and unset removes the key (a missing list, a value never
//        written); both make the player record load itself again from the store, as it
//        does at launch, so the game reads what was set from its next use on
//        (a set the store cannot save answers an error; while the store runs in memory, get,
//        set and unset answers end in " (store in memory: values are not saved)"; a runner
//        never starts on a data folder another process has open: it stops at start with
//        "the data folder DIR is in use by another process (pid N)", exit code 1)
//   sounds                                                 what the game asked to be heard
//        since the last "sounds", oldest first, whether or not an audio device exists:
//        "ok N | effect audio/click.wav | music audio/background.wav | music pause | ...";
//        "music resume", "music stop"; an effect that loops ends in " loop", music that
//        does not in " once", then " muted" (effects volume 0) and " missing" (no such
//        file) where they hold. The newest 4096 are kept.
//   ads calls                                              the calls the game made to the
//        shell since the last "ads calls", oldest first: "ok N | FunctionLibrary.
//        setBannerVisible(false) | RewardedAdsLibrary.requestAds() | ..." (every method
//        that asks the shell to do something: banners, interstitials, videos, events,
//        links, vibration; not the questions such as isRewardedAdLoaded). An error without
//        a Java VM (--no-java) or with a shell that keeps no calls.
//   clock +SECONDS | clock -SECONDS | clock set EPOCH | clock
//        moves the game's wall clock (what every allowance and countdown reads) by
//        SECONDS, or sets it to EPOCH seconds since 1970; from the first move on it runs
//        with scene time (see GameClock.h). Each answers "ok clock <now>". The clock stays
//        within the years 1970 to 9999 (EPOCH 0 to 253402300799): a move past them is
//        refused with an error and leaves it as it was.
//   seed N                                                 seeds the engine's random generator
//        again, as --seed does at launch: what the game draws from here on (a race's
//        course, the wheel's prize) is the same on every run that gives the same commands
//   stats | stats reset
//        "ok frames=N wall_max=… wall_p99=… logic_max=… logic_p99=… draw_max=… draw_p99=…
//        draw_calls_max=N draw_calls_p99=N binds_max=N binds_p99=N quads_max=N quads_p99=N
//        fill_max=F fill_p99=F unchanged=N draw_skipped=K"
//        since the start or the last reset: frames run, and the longest and the 99th-
//        percentile time in milliseconds of the whole frame (wall clock), of its logic and
//        of its drawing (frames that drew); of the frames the GPU drew, the longest and 99th
//        percentile of their draw calls, texture binds, quads and fill ratio (the pixels
//        their quads cover inside the screen over the screen's pixels); how many frames were
//        not drawn again because they equalled the one before; and K of the N that skipped
//        their drawing (--no-draw)
//   ads PROFILE | ads report viewed|clicked|canceled|closed|banner|loaded
//        profiles: fill, nofill, cancel, click, manual (ads load at once and a shown ad
//        reports nothing until "ads report ...")
//   quit
//
// Tree lines: the node's class, name, tag, local position, size and z; a label's text, a
// progress timer's percentage, a sprite's picture (res=), a particle system's file (file=);
// then, where they differ from a fresh node, the position in the scene (world), the anchor
// (where it is not the one the node's class starts with), opacity, scale, rotation and
// colour; for each widget and touch sprite whether it is enabled (enabled=0|1; touch=0 for
// a widget that takes no touches, listening=0 for a touch sprite that has lost its
// listener).
//
// --no-draw (headless): frames run the scene's logic and actions and visit the scene, but
// draw nothing; a screenshot draws the scene as it stands for its picture.
//
// Numbers are whole words: "frames 1e5", "tap 10 20x" or a word after the last number are
// refused with an error, as are NaN and infinities.
// Limits: frames N and drag's FRAMES up to kMaxFrames, wait up to kMaxWaitSeconds; larger
// counts are refused with an error. An empty NAME is an error. A line longer than the
// runner's input limit is answered "error line too long ..." with only its start.
//
// The runner's monkey (--monkey N --seed S, see the usage text) sends its random events as
// these same lines (tap, press, frames, release, drag, key back, background, foreground,
// ads ..., and with --lose-context, context lose); a report of a broken invariant lists
// them as the monkey labels them, with "tap-visible K" resolved to the tap it made.
//
// A command may need frames to pass (tap, wait, frames, drag). begin() starts it and
// returns the answer at once when none are needed; otherwise the runner draws frames and
// calls afterFrame() after each until it returns the answer. Headless, the runner draws
// them at once (each frame first waits for the texture loader to finish what it was asked
// for, so scene time never outruns the loading of pictures, however fast frames are drawn);
// in a window, they pass in real time. The frames of a command are made one at a time, so
// a long command costs no memory.
#pragma once

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/FrameStats.h"
#include "engine/base/Math.h"

namespace garage_desktop {

struct AutomationHooks {
    std::function<std::string(const std::string& file)> screenshot;  ///< "" or an error
    std::function<void()> background;
    std::function<void()> foreground;
    /// Loses the GL context and draws the last frame again: the answer's figures, or "" with
    /// `error` set.
    std::function<std::string(std::string& error)> loseContext;
    std::function<std::optional<std::string>(const std::string& key)> get;
    std::function<std::string(const std::string& key, const std::string& value)> set;  ///< "" or an error
    std::function<std::string(const std::string& key)> unset;                            ///< "" or an error
    std::function<std::string()> storeNote;  ///< added to get and set answers ("" for none)
    std::function<std::string(const std::string& profile)> adsProfile;                  ///< "" or an error
    std::function<std::string(const std::string& report)> adsReport;                    ///< "" or an error
    std::function<std::string(std::vector<std::string>& calls)> adsCalls;               ///< "" or an error
    std::function<void()> quit;
};

class Automation {
public:
    /// The most frames one command may run: about 4.6 hours of scene time at 60 a second.
    static constexpr long long kMaxFrames = 1000000;
    static constexpr double kMaxWaitSeconds = 16000.;

    explicit Automation(AutomationHooks hooks);

    std::optional<std::string> begin(const std::string& line);
    /// After each frame the command asked for; `dt` is the frame's scene time.
    std::optional<std::string> afterFrame(double dt);
    bool isBusy() const { return m_plan.next < m_plan.count || m_waitLeft > 0.0; }
    bool quitRequested() const { return m_quit; }

    /// The frame times "stats" answers; the runner adds each drawn frame.
    FrameStats& frameStats() { return m_stats; }

    /// One part of a command: an action, then (optionally) one frame.
    struct Step {
        std::function<void()> action;
        bool frameAfter = true;
    };

private:
    /// A command's steps, made one at a time: step i of count comes from at(i).
    struct Plan {
        long long count = 0;
        long long next = 0;
        std::function<Step(long long)> at;
    };
    std::string run(const std::string& verb, std::istringstream& args);
    void plan(long long count, std::function<Step(long long)> at);
    /// Runs steps up to the next one that needs a frame; the answer once nothing is left.
    std::optional<std::string> advance();
    void clear();

    AutomationHooks m_hooks;
    Plan m_plan;
    double m_waitLeft = 0.0;  // scene time a "wait" still has to run
    std::string m_answer;     // given when the steps and the wait are done
    bool m_quit = false;
    FrameStats m_stats;
};

/// The class name of the running scene's game layer (its first child), or of the scene.
std::string runningSceneName();

}  // namespace garage_desktop
