/*
 * Keeps one process-wide record of failed resources behind a mutex: a map rejects repeated names
 * and holds their reasons, while a vector keeps the order of first reports. Both change together
 * under the lock.
 */
#include "engine/io/MissingResources.h"

#include <mutex>
#include <unordered_map>

#include "engine/base/Log.h"

namespace engine {

namespace {
struct MissingState {
    std::mutex mutex;
    std::vector<std::string> names;
    std::unordered_map<std::string, std::string> reasons;  // every reported name
};

MissingState& state() {
    static MissingState* s = new MissingState();  // reachable from threads at exit
    return *s;
}
}  // namespace

void reportMissingResource(const std::string& kind, const std::string& name, const std::string& requester,
                           const std::string& reason) {
    MissingState& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // emplace does not overwrite, so the first reason stays. The name alone is the key: a
        // second report with another kind or requester is dropped as well.
        if (!s.reasons.emplace(name, reason).second) return;
        s.names.push_back(name);
    }
    // Logging happens after the lock is released, so other threads do not wait for it.
    if (reason.empty())
        ENGINE_LOG_WARN("missing", "%s '%s' (asked by %s)", kind.c_str(), name.c_str(), requester.c_str());
    else
        ENGINE_LOG_WARN("missing", "%s '%s' (asked by %s): %s", kind.c_str(), name.c_str(), requester.c_str(),
                        reason.c_str());
}

std::string missingResourceReason(const std::string& name) {
    MissingState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.reasons.find(name);
    return it == s.reasons.end() ? std::string() : it->second;
}

std::vector<std::string> missingResources() {
    MissingState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.names;
}

void clearMissingResources() {
    MissingState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.names.clear();
    // Names left here would silence their next report.
    s.reasons.clear();
}

}  // namespace engine
