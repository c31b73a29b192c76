/*
 * Checks the scenes and nodes alive during a random-event run and keeps the labels of the latest
 * events. check() returns its findings as text and carries the last running scene and the node
 * level per scene class from call to call, so one SceneWatch has to serve the whole run.
 * checkEnded() belongs between the end of the app and its restart, and prepares the next check().
 */
#include "desktop/Monkey.h"

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessDriver.h"

namespace garage_desktop {

using namespace engine;

namespace {

// The class of the scene's game layer (its first child), or of the scene.
std::string sceneName(const Scene* s) {
    return HeadlessDriver::className(s->getChildren().empty() ? s : s->getChildren().front());
}

// Counts the node itself and all its descendants. Null counts 0, so a missing running or pending
// scene subtracts nothing in nodesOutsideScenes().
long treeSize(const Node* n) {
    if (!n) return 0;
    long size = 1;
    for (const Node* child : n->getChildren()) size += treeSize(child);
    return size;
}

}  // namespace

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
        // Cleared so that each change is measured once; while a replacement is pending the flag
        // stays set and the measurement waits for a later check.
        m_changed = false;
        const std::string name = sceneName(running);
        const long outside = nodesOutsideScenes();
        auto level = m_levels.find(name);
        if (level == m_levels.end()) {
            // The first visit sets the level and it is not raised afterwards. With a level of 12,
            // a later entry that finds 15 reports 3 more nodes, and fewer than 12 is no fault.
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
// kept, so the restarted app is held to those of the run before.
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

}  // namespace garage_desktop
