// The automation protocol's view of the key-value store: values read and written with
// the type the player record gives the key.
#pragma once

#include <optional>
#include <string>

namespace garage_desktop {

/// The stored value as text ("true"/"false", a number, a string); for a key never written
/// the default the game reads for it; none when the game has no default for the key.
std::optional<std::string> storeGet(const std::string& key);
/// Writes the value and makes the player record read the store again; "" or an error (a
/// bad value, or a write the store could not save).
std::string storeSet(const std::string& key, const std::string& value);
/// Removes the key (a missing list, a value never written) and makes the player record read
/// the store again; "" or an error (a write the store could not save).
std::string storeUnset(const std::string& key);
/// What get and set answers add while the store runs in memory (it could not open its
/// database): " (store in memory: values are not saved)"; "" otherwise.
std::string storeNote();
/// Makes the folder for the saved game (and its parents); "" or an error when the path is
/// a file or cannot be created. Also makes a file-size limit a failed write rather than a
/// signal that ends the runner.
std::string prepareSaveFolder(const std::string& dir);
/// Opens the store on the writable folder; "" or, when another process owns the folder (its
/// store is open there), why the runner must not start on it ("the data folder DIR is in use
/// by another process (pid N)").
std::string claimSaveFolder(const std::string& dir);

}  // namespace garage_desktop
