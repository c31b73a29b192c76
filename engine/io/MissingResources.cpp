#include "engine/io/MissingResources.h"

#include <mutex>
#include <unordered_set>

#include "engine/base/Log.h"

namespace engine {

namespace {
struct MissingState {
    std::mutex mutex;
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
};

MissingState& state() {
    static MissingState* s = new MissingState();  // reachable from threads at exit
    return *s;
}
}  // namespace

void reportMissingResource(const std::string& kind, const std::string& name, const std::string& requester) {
    MissingState& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.seen.insert(name).second) return;
        s.names.push_back(name);
    }
    ENGINE_LOG_WARN("missing", "%s '%s' (asked by %s)", kind.c_str(), name.c_str(), requester.c_str());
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
    s.seen.clear();
}

}  // namespace engine
