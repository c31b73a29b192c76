// The soak's scene checks, run after every monkey event (see MonkeyEvents.h and the
// runner's --monkey) with those of RecordInvariants.h: one scene alive, no nodes left
// behind when scenes change, and the screen's answer to a touch (InputView: what a touch
// could reach now, for the check that the game never stops taking input).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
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
    /// Takes the levels another process measured (the runner's monkey after a kill: a
    /// process started on a saved game may first show a scene with fewer nodes around it).
    void restoreLevels(const std::map<std::string, long>& levels) { m_levels = levels; }

private:
    engine::WeakHandle<engine::Scene> m_scene;  // the running scene at the last check
    bool m_changed = true;
    std::map<std::string, long> m_levels;  // per scene class, nodes outside scenes
};

/// What the game needs the look at the screen to know of it.
struct InputRules {
    /// The game's input gate: the handlers of the gated scenes do nothing while it is shut.
    std::function<bool()> gateOpen;
    /// A control's own switch (a disabled button claims no touch); none: every control is on.
    std::function<bool(const engine::Node*)> enabled;
    /// The scenes (by the class of their game layer) whose handlers look at the gate.
    std::set<std::string> gatedScenes;
    /// The scenes whose game layer's own touch handler is a control (a mini-game's jump or
    /// swipe); elsewhere the layer's handler claims nothing.
    std::set<std::string> layerControls;
};

/// What a touch could do now, found from the dispatcher's listeners without touching
/// anything: the controls it could reach, front-most first, down to the first cover (a
/// layer over the whole screen that claims touches, such as a dialog's dark back or the
/// blocking layer of a spin or a video).
struct InputView {
    /// The game takes input: a control on a cover (a dialog's button), or with no cover in
    /// the way a control that responds (in a gated scene, with the gate open).
    bool accepts = false;
    /// It accepts, and no cover stands over the scene: nothing runs that blocks it (no
    /// service, spin, drive, dialog or video), so a booking is not half way.
    bool quiet = false;
    /// When it does not accept, what stands in the way.
    std::string why;
    /// The controls a touch could reach (visible, on screen, enabled), front-most first.
    std::vector<engine::Node*> controls;
};

InputView lookAtInput(const InputRules& rules);

/// A digest of what the running scene shows (its nodes, their classes, names, visibility and
/// texts), leaving out what animations change (positions, opacity, scale, rotation, the
/// frames of a sprite's animation): two equal digests mean no node was added, removed,
/// shown or hidden and no text changed.
uint64_t sceneDigest();

/// The last events, for the report of a broken invariant.
class EventHistory {
public:
    static constexpr size_t kKept = 50;
    void add(long long number, const std::string& label);
    /// "#number label" lines, oldest first.
    std::vector<std::string> lines() const;
    /// Puts back lines kept by another process (the runner's monkey after a kill).
    void restore(const std::vector<std::string>& lines);

private:
    std::deque<std::string> m_lines;
};

}  // namespace garage_desktop
