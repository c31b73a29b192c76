// The list of resources that were asked for and not found (files, sprite frames).
// Each name is logged once under the tag "missing" with what asked for it, and kept so
// that tests and the play-through can check that nothing was missing.
// Safe to call from any thread.
#pragma once

#include <string>
#include <vector>

namespace engine {

/// Logs "[missing] <kind> '<name>' (asked by <requester>)" the first time `name` is
/// reported and records it; later reports of the same name do nothing.
void reportMissingResource(const std::string& kind, const std::string& name, const std::string& requester);
/// The names reported so far, in the order they were first reported.
std::vector<std::string> missingResources();
/// Forgets every reported name (tests).
void clearMissingResources();

}  // namespace engine
