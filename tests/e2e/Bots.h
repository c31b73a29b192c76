// Small players for the two driving games, over the runner's protocol: they read where
// things are with find-frame and tap or swipe as a player would.
#pragma once

#include <string>
#include <vector>

class RunnerProcess;

namespace bots {

/// "ok 123" -> 123; -1 for an error answer.
int number(const std::string& answer);

struct Spot {
    float x, y;
};
/// The positions in a find-frame answer: "ok N | pos=X,Y size=… | …".
std::vector<Spot> spots(const std::string& answer);

enum class RaceOutcome { Won, Lost, Unfinished };

/// Drives a road race that is up (the scene is RoadRace) until its results show. With
/// `jump`, barricades are jumped with a double jump: the first tap when the nearest one
/// ahead is about 400 points in front of the car, the second at the top of the first jump.
RaceOutcome driveRace(RunnerProcess& runner, bool jump);

/// Whether the lane run's results panel shows.
bool laneRunResultsShown(RunnerProcess& runner);

/// Plays a lane run that is up (after its countdown) until its results show: steers one
/// lane at a time, away from a cactus coming in the car's lane, else towards the nearest
/// coin.
void playLaneRun(RunnerProcess& runner);

}  // namespace bots
