// Where a mini-game leads when the player leaves it: back to the level selection while
// the car is clean, intact and fuelled; otherwise to the garage, at the station that
// fixes the first service state that has run out (wash bay 3 for cleanliness, repair
// station 2 for the condition, fuel pump 4 for the fuel).
#pragma once

enum class RunExit { LevelSelection, Garage };

/// Applies the rule to the record: for the garage it also sets the station
/// (setHomePageNum) to show.
RunExit chooseRunExit();

/// chooseRunExit(), then hands the chosen scene to the director.
void leaveRun();
