// The automation protocol: one command a line in, one answer a line out ("ok ..." or
// "error <reason>"). Answers that carry several lines ("tree", "log N") say
// "ok <n>" and the n lines follow.
//
// Commands:
//   frames N | wait SECONDS                                time (scene time)
//   tap X Y | press X Y | move X Y | release X Y           touches at design points
//   drag X1 Y1 X2 Y2 FRAMES | tap-node NAME | key back
//   tap-frame NAME [K]                                     taps the K-th (1 = first, the
//        default) visible node whose picture is the sprite frame or file NAME (for a push
//        button, the picture of the state it shows), front-most first, at its centre in
//        the scene; answers "ok tap-frame X,Y"
//   scene | find NAME | tree | screenshot FILE | missing | log N
//   missing answers "ok N NAME ...": the files and frames the engine reported missing and
//        the characters no font has, as U+XXXX@FONTFILE (one per character and label font)
//   find-frame NAME                                        the visible nodes whose picture
//        is NAME, front-most first (the order tap-frame counts in):
//        "ok N | pos=X,Y size=WxH opacity=O | ..."
//   context lose                                           destroys the GL context (in a
//        window, the window too) and makes a new one, as a phone does in the background;
//        the last frame is drawn again at once, so the picture stays that of the same scene
//        time; answers "ok context lose ms=T objects_ms=O textures=N read=R made=M kept=K":
//        the wall time from the loss to the frame drawn again (the GPU done with it), of it
//        the making of the GL objects, and the textures uploaded again (R read again from
//        their files, M made again by their sources, K from pixels kept). With the runner's
//        --lose-context, every "background" loses the context too (and the first frame
//        after "foreground" makes the objects again)
//   get KEY | set KEY VALUE | background | foreground
//        get answers the stored value, or for a key never written the default the game
//        reads for it ("error no value for KEY" only for a key the game gives no default)
//        (a set the store cannot save answers an error; while the store runs in memory, get
//        and set answers end in " (store in memory: values are not saved)")
//   clock +SECONDS | clock -SECONDS | clock set EPOCH | clock
//        moves the game's wall clock (what every allowance and countdown reads) by
//        SECONDS, or sets it to EPOCH seconds since 1970; from the first move on it runs
//        with scene time (see GameClock.h). Each answers "ok clock <now>".
//   seed N                                                 seeds the engine's random generator
//        again, as --seed does at launch: what the game draws from here on (a race's
//        course, the wheel's prize) is the same on every run that gives the same commands
//   stats | stats reset
//        "ok frames=N wall_max=… wall_p99=… logic_max=… logic_p99=… draw_max=… draw_p99=…
//        draw_calls_max=N draw_calls_p99=N binds_max=N binds_p99=N quads_max=N quads_p99=N
//        fill_max=F fill_p99=F unchanged=N"
//        since the start or the last reset: frames run, and the longest and the 99th-
//        percentile time in milliseconds of the whole frame (wall clock), of its logic and
//        of its drawing; of the frames the GPU drew, the longest and 99th percentile of
//        their draw calls, texture binds, quads and fill ratio (the pixels their quads
//        cover inside the screen over the screen's pixels); and how many frames were not
//        drawn again because they equalled the one before
//   ads PROFILE | ads report viewed|clicked|canceled|closed|banner|loaded
//        profiles: fill, nofill, cancel, click, manual (ads load at once and a shown ad
//        reports nothing until "ads report ...")
//   quit
//
// Tree lines: the node's class, name, tag, local position, size and z; a label's text and a
// progress timer's percentage; then, where they differ from a fresh node, the position in
// the scene (world), opacity, scale, rotation and colour.
//
// Limits: frames N and drag's FRAMES up to kMaxFrames, wait up to kMaxWaitSeconds; larger
// counts are refused with an error. An empty NAME is an error. A line longer than the
// runner's input limit is answered "error line too long ..." with only its start.
//
// The runner's monkey (--monkey N --seed S, see the usage text) sends its random events as
// these same lines (tap, press, frames, release, drag, key back, background, foreground,
// ads ..., and with --lose-context, context lose); a report of a broken invariant lists them as the monkey labels them, with
// "tap-visible K" resolved to the tap it made.
//
// A command may need frames to pass (tap, wait, frames, drag). begin() starts it and
// returns the answer at once when none are needed; otherwise the runner draws frames and
// calls afterFrame() after each until it returns the answer. Headless, the runner draws
// them at once; in a window, they pass in real time. The frames of a command are made one
// at a time, so a long command costs no memory.
#pragma once

#include <functional>
#include <optional>
#include <sstream>
#include <string>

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
    std::function<std::string()> storeNote;  ///< added to get and set answers ("" for none)
    std::function<std::string(const std::string& profile)> adsProfile;                  ///< "" or an error
    std::function<std::string(const std::string& report)> adsReport;                    ///< "" or an error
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
