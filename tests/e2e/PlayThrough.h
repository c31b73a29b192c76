// A fresh install played through over the runner's protocol, the way a player goes: every
// way between scenes is a tap or a swipe on what the scene shows. The steps check what each
// must change in the record (read with get), and print the frame figures of each scene
// ("stats" from the moment the scene before it was left, its build included, to the moment
// it is left).
//
// Random draws (a race's course, the lane run's field, the wheel's prize) and the game's
// clock are fixed for each step ("seed" where a game's draws begin, "clock set" at the
// step's start), so a step plays the same whether the process has run since the launch or
// was started just before it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RunnerProcess.h"

namespace play {

/// The steps in the order a player takes them. Each starts in the scene the one before
/// left the game in (see startScene()).
enum class Step {
    Garage,          // the showroom's way back into the garage
    Repair,          // at the repair station, from a worn car
    Wash,            // at the wash bay: a scrub with the finger held on the car
    Catalog,         // at the wash bay: a paint bought from the catalog
    Refuel,          // at the pump
    LevelSelection,  // the garage's way out
    RoadRace,        // a race won by the bot, its results and the interstitial
    LaneRun,         // the lane run with the last unit of fuel, its results, the interstitial
    GarageStation,   // the garage at the station the empty fuel calls for: a refuel
    Showroom,        // the garage's showroom tab
    Wheel,           // the lucky wheel's free spin and its collection
    BuyCar,          // the second car, bought with coins the test sets
    Done,
};
const char* stepName(Step step);
Step nextStep(Step step);
/// The scene a step starts in: "StartGame", "GameScene" (at a station) or "ChooseClose".
std::string startScene(Step step);
/// The garage station a step starts at (1 for none).
int startStation(Step step);

/// The runner was killed in the middle of a step (see PlayThrough::killAfter).
struct Killed {};

/// The values of the saved game, key by key, as the store holds them.
using Record = std::map<std::string, std::string>;

/// Every key and value in the store of `dataDir` (the runner must have ended).
Record storedRecord(const std::string& dataDir);

class PlayThrough {
public:
    /// `args` are given to every runner (for example "--ads manual" or "--no-java").
    PlayThrough(std::string dataDir, std::vector<std::string> args, bool manualAds);
    ~PlayThrough();

    /// Starts a runner on the data folder and waits for the showroom; the first launch of a
    /// fresh folder first wears the car down and gives the coins for the garage round.
    /// False when the showroom does not come.
    bool launch(bool fresh);
    /// Quits the runner, checking that it reported nothing missing; its exit code.
    int quit();
    RunnerProcess& runner() { return *m_runner; }

    /// From the showroom (a fresh launch) to the scene and station `step` starts at.
    bool reach(Step step);
    /// Plays one step, checking what it changes. The runner must be in startScene(step).
    void play(Step step);

    /// Sends one command; with a kill armed, the command numbered `killAt` is written and
    /// the runner is killed with SIGKILL a moment later, and Killed is thrown.
    std::string send(const std::string& command);
    /// Arms a kill at the `count`-th command from now (0: none), after `delayUs`.
    void killAfter(long count, int delayUs);
    long commandsSent() const { return m_sent; }

    /// The value the game reads for `key` now.
    std::string get(const std::string& key);
    int number(const std::string& key);
    /// Entry `i` of an ownership list.
    std::string listEntry(const std::string& key, int i);

    /// The interstitials the shell showed (the game waited for their close).
    int interstitialsShown() const { return m_interstitials; }
    /// The levels the garage's level-up dialog was dismissed at, in order.
    const std::vector<int>& levelUps() const { return m_levelUps; }
    /// The frame figures printed so far, one line per scene.
    const std::vector<std::string>& frameLines() const { return m_frameLines; }

private:
    bool waitScene(const std::string& name, int frames = 800);
    void sceneUp(const std::string& name);
    void sceneLeaving();
    bool tapFrame(const std::string& frame, int k = 1);
    bool toStation(int station);  // in the garage, drives right to `station`
    void fixInputs(Step step);    // the seed and the clock of a step
    void reseed();                // the seed of the step being played

    void garage();
    void repair();
    void wash();
    void catalog();
    void refuel();
    void levelSelection();
    void roadRace();
    void laneRun();
    void garageStation();
    void showroom();
    void wheel();
    void buyCar();
    void interstitialTo(const std::string& scene);
    void levelUpIfShown();

    std::string m_dataDir;
    std::vector<std::string> m_args;
    bool m_manualAds;
    std::unique_ptr<RunnerProcess> m_runner;
    long m_sent = 0;
    long m_killAt = 0;
    int m_killDelayUs = 0;
    Step m_step = Step::Garage;
    std::string m_scene;  // the scene whose frames are being counted
    bool m_counting = false;  // "stats" counts since the last scene was left
    std::vector<std::string> m_frameLines;
    int m_interstitials = 0;
    std::vector<int> m_levelUps;
};

}  // namespace play
