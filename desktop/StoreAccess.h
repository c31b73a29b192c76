// The automation protocol's view of the key-value store: values read and written with
// the type the player record gives the key.
#pragma once

#include <optional>
#include <string>

namespace garage_desktop {

/// The stored value as text ("true"/"false", a number, a string); for a key never written
/// the default the game reads for it; none when the game has no default for the key.
std::optional<std::string> storeGet(const std::string& key);
/// Writes the value and makes the player record read the store again; "" or an error.
std::string storeSet(const std::string& key, const std::string& value);

}  // namespace garage_desktop
