#include "desktop/Monkey.h"

#include <cerrno>
#include <cstdlib>

#include "desktop/Automation.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace garage_desktop {

using namespace engine;

namespace {

constexpr int kCars = 4;

std::optional<long long> number(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(text->c_str(), &end, 10);
    if (!end || *end || errno) return std::nullopt;
    return n;
}

void checkRange(const StoreLookup& lookup, const std::string& key, long long lo, long long hi,
                std::vector<std::string>& faults) {
    auto text = lookup(key);
    auto n = number(text);
    if (!n) {
        faults.push_back(key + " is not a number: '" + text.value_or("(none)") + "'");
        return;
    }
    if (*n < lo || *n > hi) {
        std::string range = hi == INT32_MAX ? "at least " + std::to_string(lo)
                                            : std::to_string(lo) + " to " + std::to_string(hi);
        faults.push_back(key + " = " + std::to_string(*n) + ", not " + range);
    }
}

// The entries of an ownership list ("%d," repeated), or an error.
bool ownershipEntries(const std::string& text, size_t& count, std::string& error) {
    count = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            error = "does not end with a comma";
            return false;
        }
        std::string piece = text.substr(start, comma - start);
        if (piece != "0" && piece != "-1") {
            error = "entry " + std::to_string(count) + " is '" + piece + "', not 0 or -1";
            return false;
        }
        ++count;
        start = comma + 1;
    }
    return true;
}

long treeSize(const Node* n) {
    if (!n) return 0;
    long size = 1;
    for (const Node* child : n->getChildren()) size += treeSize(child);
    return size;
}

}  // namespace

std::vector<std::string> recordFaults(const StoreLookup& lookup) {
    std::vector<std::string> faults;
    checkRange(lookup, "totalMoney", 0, INT32_MAX, faults);
    checkRange(lookup, "totalExperience", 0, INT32_MAX, faults);
    checkRange(lookup, "levelNum", 1, INT32_MAX, faults);
    checkRange(lookup, "homePageNum", 1, 4, faults);
    checkRange(lookup, "carNum", 1, kCars, faults);
    checkRange(lookup, "numberCar", 1, kCars, faults);
    for (int car = 1; car <= kCars; ++car) {
        const std::string n = std::to_string(car);
        for (const char* key : {"numberClean", "numberRepairCar", "numberGasolineCar"})
            checkRange(lookup, key + n, 0, 5, faults);
        for (const char* key : {"informationOne", "informationTwo", "informationThree"})
            checkRange(lookup, key + n, 1, 5, faults);
        for (const char* key : {"numberUnlock", "numberBuy"}) checkRange(lookup, key + n, 1, 2, faults);
    }

    // The ownership table: entries 0 to 99 (or all 200, as first written) in the first
    // list, 100 to 199 in the second, which wins. Both exist once the garage has been built.
    struct List {
        const char* key;
        const char* madeFlag;
        size_t first;
    };
    size_t covered = 0;  // entries from 0 up that some list holds
    bool listsMade = true;
    for (const List& list : {List{"DecorationPrice", "firstTheGame", 0}, List{"DecorationPrice5", "firstTheGameOne", 100}}) {
        const bool made = lookup(list.madeFlag).value_or("true") == "false";
        listsMade = listsMade && made;
        auto text = lookup(list.key);
        if (!text) {
            if (made) faults.push_back(std::string(list.key) + " is missing though " + list.madeFlag + " is false");
            continue;
        }
        size_t count = 0;
        std::string error;
        if (!ownershipEntries(*text, count, error)) {
            faults.push_back(std::string(list.key) + " " + error);
            continue;
        }
        const bool sizeOk = list.first == 0 ? (count == 100 || count == 200) : count == 100;
        if (!sizeOk) faults.push_back(std::string(list.key) + " holds " + std::to_string(count) + " entries");
        if (list.first <= covered) covered = std::max(covered, list.first + count);
    }
    if (listsMade && covered < 200)
        faults.push_back("the ownership lists cover " + std::to_string(covered) + " of 200 entries");
    return faults;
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
                         " expected (running " + runningSceneName() + ")");
    if (running->getChildren().empty()) faults.push_back("the running scene holds no game layer");

    if (running != m_scene.get()) {
        m_scene = running;
        m_changed = true;
    }
    // Measured once the change is complete: the old scene is gone and no other is pending.
    if (m_changed && !d->hasPendingScene()) {
        m_changed = false;
        const std::string name = runningSceneName();
        const long outside = nodesOutsideScenes();
        auto level = m_levels.find(name);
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
