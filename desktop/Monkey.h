// The soak's scene checks, run after every monkey event (see MonkeyEvents.h and the
// runner's --monkey) with those of RecordInvariants.h: one scene alive, and no nodes left
// behind when scenes change.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/Scene.h"

namespace garage_desktop {

/// Watches the scenes between events: exactly one scene alive (two while a replacement is
/// pending) with a game layer, and after each scene change the nodes that belong to no
/// scene back at the level that scene class showed the first time it came up.
class SceneWatch {
public:
    /// The broken invariants now (none when all hold).
    std::vector<std::string> check();
    /// The app was ended and is about to start again: every node must be gone.
    std::vector<std::string> checkEnded();
    /// Nodes alive outside the running and the pending scene's trees.
    static long nodesOutsideScenes();
    /// Per scene class, the nodes outside the scenes at its first coming up.
    const std::map<std::string, long>& levels() const { return m_levels; }

private:
    engine::WeakHandle<engine::Scene> m_scene;  // the running scene at the last check
    bool m_changed = true;
    std::map<std::string, long> m_levels;  // per scene class, nodes outside scenes
};

/// The last events, for the report of a broken invariant.
class EventHistory {
public:
    static constexpr size_t kKept = 50;
    void add(long long number, const std::string& label);
    /// "#number label" lines, oldest first.
    std::vector<std::string> lines() const;

private:
    std::deque<std::string> m_lines;
};

}  // namespace garage_desktop
