// The list of resources that were asked for and could not be used: not found (files,
// sprite frames) or found and unreadable (a picture that does not decode, a property list
// that does not parse), the latter with the reason. Each name is logged once under the tag
// "missing" with what asked for it, and kept so that tests and the play-through can check
// that nothing was missing.
// Safe to call from any thread.
#pragma once

#include <string>
#include <vector>

namespace engine {

/// Logs "[missing] <kind> '<name>' (asked by <requester>)", followed by ": <reason>" when
/// one is given, the first time `name` is reported, and records it; later reports of the
/// same name do nothing (so a failure reported where it happens is not logged again by
/// the callers that see it).
void reportMissingResource(const std::string& kind, const std::string& name, const std::string& requester,
                           const std::string& reason = "");
/// The reason recorded with a reported name ("" when none was given or it was not reported).
std::string missingResourceReason(const std::string& name);
/// The names reported so far, in the order they were first reported.
std::vector<std::string> missingResources();
/// Forgets every reported name (tests).
void clearMissingResources();

}  // namespace engine
