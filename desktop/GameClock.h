// The game's wall clock as the automation protocol moves it. Until the first move the game
// reads the system clock; from then on the clock starts at the moment given and runs with
// scene time (the frames' dt), so a headless run, whose frames pass far faster than real
// time, sees the same seconds on every run. The clock is only ever set or moved within the
// years 1970 to 9999 (0 to GameData::kLatestTime seconds), so it never wraps.
#pragma once

#include <cstdint>

namespace garage_desktop {

/// Sets the game's wall clock (GameData's clock) to `epoch` seconds since 1970 now; false,
/// and the clock left as it is, when `epoch` is outside the years 1970 to 9999.
bool setGameClock(int64_t epoch);
/// Moves the game's wall clock by `seconds` (may be negative); false, and the clock left
/// as it is, when that would take it outside the years 1970 to 9999.
bool moveGameClock(int64_t seconds);
/// What the game reads now.
int64_t gameClockNow();

}  // namespace garage_desktop
