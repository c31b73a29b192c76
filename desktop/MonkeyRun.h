// The runner's monkey (--monkey N): the soak's loop over the game running in this process.
//
// The run is cut into episodes, each of which plays one area of the game: the showroom, the
// wheel, a garage station, the level selection, the road race or the lane run (the one with
// the smallest share of the events so far). An episode may begin with a restart of the app
// (the record given what the area needs while the app is down: a serviced car, coins, a free
// spin or lane run through the clock), then the monkey goes there by taps as a player does
// and sends events suited to the area (MonkeyEvents), taps on the controls a touch can reach
// among them (InputView). After every event the record's and the scenes' invariants are
// checked, with the rewarded videos' pay-outs (at most one per video shown);
// every --monkey-idle-every events that the game takes input again within 15 s of scene time;
// and after a kill (--monkey-kills, see MonkeySupervisor.h) that the bookings the kill cut
// into are whole (BookingChecks.h), and that a wheel prize kept for later is paid.
#pragma once

#include <functional>
#include <string>

#include "desktop/Automation.h"
#include "desktop/Options.h"

namespace garage_desktop {

/// The desktop shell's delays (an ad's load, its report) run in real time; the monkey's frames
/// pass some fifty times faster, so the runner starts the shell with its time scaled by this.
constexpr const char* kMonkeyShellTimeScale = "0.02";

struct MonkeyHost {
    /// One frame of the game, as the runner draws it.
    std::function<void()> frame;
    /// Ends the game as at the end of a run (scene, game, record and store closed).
    std::function<void()> shutDown;
    /// After each launch of the game (its view's frame size).
    std::function<void()> launched;
    /// The GL contexts this process has lost (--lose-context).
    std::function<long long()> contextLosses;
};

/// Runs the soak from its start, or from where a killed process left it (`resume`, as
/// handed over by killMe). 0 when every invariant held, 1 when one broke (reported on
/// standard error with the seed, the event and the events before it), 2 when the game
/// could not start again.
int runMonkey(const Options& opt, Automation& automation, const MonkeyHost& host, const std::string& resume);

}  // namespace garage_desktop
