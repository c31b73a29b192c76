// The player record's invariants, checked by the runner's monkey after every event.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace garage_desktop {

/// What the checks read for a store key: the stored text, or the default the game reads
/// for it, or none.
using StoreLookup = std::function<std::optional<std::string>(const std::string& key)>;

/// The record's broken invariants, one line each (none when all hold): coins and experience not
/// negative, level at least 1, station 1 to 4, the car numbers 1 to 4, every car's service
/// states 0 to 5, attribute levels 1 to 5, unlock and purchase states 1 or 2, and the two
/// decoration ownership lists made of 0 and -1 entries, 200 in all.
std::vector<std::string> recordFaults(const StoreLookup& lookup);

}  // namespace garage_desktop
