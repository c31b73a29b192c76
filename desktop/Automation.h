// The automation protocol: one command a line in, one answer a line out ("ok ..." or
// "error <reason>"). Answers that carry several lines ("tree", "log N") say
// "ok <n>" and the n lines follow.
//
// Commands:
//   frames N | wait SECONDS                                time (scene time)
//   tap X Y | press X Y | move X Y | release X Y           touches at design points
//   drag X1 Y1 X2 Y2 FRAMES | tap-node NAME | key back
//   scene | find NAME | tree | screenshot FILE | missing | log N
//   get KEY | set KEY VALUE | background | foreground
//     (a set the store cannot save answers an error; while the store runs in memory, get
//     and set answers end in " (store in memory: values are not saved)")
//   ads PROFILE | ads report viewed|clicked|canceled|closed|banner
//   quit
//
// A command may need frames to pass (tap, wait, frames, drag). begin() starts it and
// returns the answer at once when none are needed; otherwise the runner draws frames and
// calls afterFrame() after each until it returns the answer. Headless, the runner draws
// them at once; in a window, they pass in real time.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "engine/base/Math.h"

namespace garage_desktop {

struct AutomationHooks {
    std::function<bool(const std::string& file)> screenshot;
    std::function<void()> background;
    std::function<void()> foreground;
    std::function<std::optional<std::string>(const std::string& key)> get;
    std::function<std::string(const std::string& key, const std::string& value)> set;  ///< "" or an error
    std::function<std::string()> storeNote;  ///< added to get and set answers ("" for none)
    std::function<std::string(const std::string& profile)> adsProfile;                  ///< "" or an error
    std::function<std::string(const std::string& report)> adsReport;                    ///< "" or an error
    std::function<void()> quit;
};

class Automation {
public:
    explicit Automation(AutomationHooks hooks);

    std::optional<std::string> begin(const std::string& line);
    std::optional<std::string> afterFrame();
    bool isBusy() const { return !m_steps.empty() || m_waitUntil >= 0.0; }
    bool quitRequested() const { return m_quit; }

private:
    /// One part of a command: an action, then (optionally) one frame.
    struct Step {
        std::function<void()> action;
        bool frameAfter = true;
    };
    std::string run(const std::string& verb, std::istringstream& args);
    /// Runs steps up to the next one that needs a frame; the answer once nothing is left.
    std::optional<std::string> advance();

    AutomationHooks m_hooks;
    std::deque<Step> m_steps;
    double m_waitUntil = -1.0;  // scene time a "wait" ends at
    std::string m_answer;       // given when the steps and the wait are done
    bool m_quit = false;
};

/// The class name of the running scene's game layer (its first child), or of the scene.
std::string runningSceneName();

}  // namespace garage_desktop
