/*
 * Looks at the running game between two events and reports what a touch could reach, what the
 * scene shows and whether nodes or scenes outlive their time. lookAtInput() and sceneDigest() keep
 * nothing: they walk the dispatcher's listeners or the node list afresh at each call. SceneWatch
 * carries state from one check() to the next, namely the last running scene, a pending measurement
 * and a node level per scene class. checkEnded() belongs after the app has shut down and before it
 * starts again, since it also resets that state. EventHistory holds the latest event lines for a
 * report.
 */
#include "desktop/Monkey.h"

#include <algorithm>
#include <typeinfo>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/gfx/ClippingNode.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/LabelAtlas.h"
#include "engine/gfx/ProgressTimer.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/testing/HeadlessDriver.h"

namespace garage_desktop {

using namespace engine;

namespace {

// The class of the scene's game layer (its first child), or of the scene.
std::string sceneName(const Scene* s) {
    return HeadlessDriver::className(s->getChildren().empty() ? s : s->getChildren().front());
}

// A node, its children, and the nodes it holds outside its children to draw them (a clipping
// node's stencil, a progress timer's sprite), all the way down.
long treeSize(const Node* n) {
    // A null scene counts as no nodes, so nodesOutsideScenes() can subtract the running and the
    // pending tree without asking whether both exist.
    if (!n) return 0;
    long size = 1;
    for (const Node* child : n->getChildren()) size += treeSize(child);
    // Without these two additions a stencil or a progress sprite would count as outside the scenes
    // and look like a node left behind.
    if (auto* clip = dynamic_cast<const ClippingNode*>(n)) size += treeSize(clip->getStencil());
    if (auto* progress = dynamic_cast<const ProgressTimer*>(n)) size += treeSize(progress->getSprite());
    return size;
}

// Visibility is tested up to the root, because a node whose own flag is on is still not drawn
// under a hidden parent.
bool shownInScene(const Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool inTree(const Node* n, const Node* root) {
    for (; n; n = n->getParent())
        if (n == root) return true;
    return false;
}

// A layer over the whole screen (a point or so of slack).
bool coversScreen(const Node* n) {
    if (!dynamic_cast<const Layer*>(n)) return false;
    const HeadlessDriver::Sight sight = HeadlessDriver::sightOf(n);
    const Rect screen = HeadlessDriver::screen();
    return sight.hidden == HeadlessDriver::Sight::Hidden::NONE && sight.area.size.width >= screen.size.width - 1.f &&
           sight.area.size.height >= screen.size.height - 1.f;
}

// A control a touch can land on: some size, and a part of it seen on the screen.
bool onScreen(const Node* n) {
    const Size size = n->getContentSize();
    return size.width > 0.f && size.height > 0.f &&
           HeadlessDriver::sightOf(n).hidden == HeadlessDriver::Sight::Hidden::NONE;
}

// The closing 0xff step marks the end of each text, so "ab" then "c" mixes differently from "a"
// then "bc". Bytes are taken unsigned, so characters above 127 give the same result whether or not
// the platform's char is signed.
uint64_t mix(uint64_t h, const std::string& text) {
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
    return (h ^ 0xff) * 1099511628211ULL;
}

}  // namespace

InputView lookAtInput(const InputRules& rules) {
    InputView view;
    Director* d = Director::getInstance();
    Scene* scene = d->getRunningScene();
    if (!scene || scene->getChildren().empty()) {
        view.why = "no scene with a game layer";
        return view;
    }
    const Node* layer = scene->getChildren().front();
    const std::string name = sceneName(scene);
    const Node* cover = nullptr;
    bool layerListens = false;
    // The order of this walk gives the result its meaning: whatever is collected before the loop
    // breaks lies in front of the cover or the game layer.
    for (EventListenerTouchOneByOne* l : d->getEventDispatcher()->touchListenersInOrder()) {
        Node* n = l->getAssociatedNode();
        if (!n || !inTree(n, scene) || !shownInScene(n)) continue;
        // Tested before coversScreen(), since a game layer as large as the screen would otherwise
        // be taken for a cover.
        if (n == layer) {
            layerListens = true;
            break;  // behind the game layer stands nothing but the scene
        }
        if (coversScreen(n)) {
            cover = n;
            break;
        }
        if (!onScreen(n) || (rules.enabled && !rules.enabled(n))) continue;
        // A node with several listeners is listed once, at its front-most place, so it is not
        // drawn more often than other controls.
        if (std::find(view.controls.begin(), view.controls.end(), n) == view.controls.end()) view.controls.push_back(n);
    }
    // Added last because the game layer lies behind every control found. When a cover ended the
    // loop first, layerListens is still false and the layer stays out.
    if (layerListens && rules.layerControls.count(name)) view.controls.push_back(const_cast<Node*>(layer));
    if (cover) {
        // A dialog's buttons answer whatever the gate says; a cover with none blocks all.
        view.accepts = !view.controls.empty();
        if (!view.accepts)
            view.why = "a " + HeadlessDriver::className(cover) + (cover->getName().empty() ? "" : " '" + cover->getName() + "'") +
                       " covers the screen and holds no control";
        return view;
    }
    // The gate counts only for a scene listed in gatedScenes and when a gateOpen function was
    // given; otherwise it passes as open.
    const bool gateOk = !rules.gatedScenes.count(name) || !rules.gateOpen || rules.gateOpen();
    view.accepts = gateOk && !view.controls.empty();
    view.quiet = view.accepts;
    // A shut gate is named first, even when no control was found either.
    if (!gateOk) view.why = "the input gate is shut";
    else if (view.controls.empty()) view.why = "no control can be reached";
    return view;
}

uint64_t sceneDigest() {
    uint64_t h = 1469598103934665603ULL;
    for (const Node* n : HeadlessDriver::nodesFrontToBack()) {
        // The name is that of the node's actual class, but its text depends on the compiler, so
        // digests should be compared within one build only.
        h = mix(h, typeid(*n).name());
        h = mix(h, n->getName());
        h = mix(h, n->isVisible() ? "1" : "0");
        if (auto* label = dynamic_cast<const Label*>(n)) h = mix(h, label->getString());
        else if (auto* atlas = dynamic_cast<const LabelAtlas*>(n)) h = mix(h, atlas->getString());
    }
    return h;
}

long SceneWatch::nodesOutsideScenes() {
    Director* d = Director::getInstance();
    return Node::liveNodes() - treeSize(d->getRunningScene()) - treeSize(d->getPendingScene());
}

std::vector<std::string> SceneWatch::check() {
    std::vector<std::string> faults;
    Director* d = Director::getInstance();
    Scene* running = d->getRunningScene();
    if (!running) {
        faults.push_back("no running scene");
        return faults;
    }
    const long expected = d->hasPendingScene() ? 2 : 1;
    if (Scene::liveScenes() != expected)
        faults.push_back(std::to_string(Scene::liveScenes()) + " scenes alive, " + std::to_string(expected) +
                         " expected (running " + sceneName(running) + ")");
    if (running->getChildren().empty()) faults.push_back("the running scene holds no game layer");

    if (running != m_scene.get()) {
        m_scene = running;
        m_changed = true;
    }
    // Measured once the change is complete: the old scene is gone and no other is pending.
    if (m_changed && !d->hasPendingScene()) {
        // While a replacement is pending the flag stays set, and a later check() takes the
        // measurement.
        m_changed = false;
        const std::string name = sceneName(running);
        const long outside = nodesOutsideScenes();
        auto level = m_levels.find(name);
        // The first level stays the reference and is not raised afterwards. With 120 stored, a
        // later 118 passes, while 123 reports 3 more nodes, and so does each later entry at 123.
        if (level == m_levels.end()) {
            m_levels[name] = outside;
        } else if (outside > level->second) {
            faults.push_back(std::to_string(outside - level->second) + " more nodes outside the scenes after entering " +
                             name + " than its first time (" + std::to_string(outside) + " against " +
                             std::to_string(level->second) + "): the scenes before left them behind");
        }
    }
    return faults;
}

// Forgetting the scene makes the first check() after the restart measure again. The levels are
// kept, so nodes that pile up across restarts still show.
std::vector<std::string> SceneWatch::checkEnded() {
    m_scene = nullptr;
    m_changed = true;
    std::vector<std::string> faults;
    if (Node::liveNodes() != 0)
        faults.push_back(std::to_string(Node::liveNodes()) + " nodes still alive after the app ended");
    if (Scene::liveScenes() != 0)
        faults.push_back(std::to_string(Scene::liveScenes()) + " scenes still alive after the app ended");
    return faults;
}

void EventHistory::add(long long number, const std::string& label) {
    m_lines.push_back("#" + std::to_string(number) + " " + label);
    while (m_lines.size() > kKept) m_lines.pop_front();
}

std::vector<std::string> EventHistory::lines() const { return {m_lines.begin(), m_lines.end()}; }

// Replaces what was held; a longer list loses its oldest lines until kKept remain.
void EventHistory::restore(const std::vector<std::string>& lines) {
    m_lines.assign(lines.begin(), lines.end());
    while (m_lines.size() > kKept) m_lines.pop_front();
}

}  // namespace garage_desktop
