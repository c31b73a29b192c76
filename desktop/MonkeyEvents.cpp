#include "desktop/MonkeyEvents.h"

namespace garage_desktop {

namespace {

const char* const kReports[] = {"viewed", "clicked", "canceled", "closed", "banner", "loaded"};
const char* const kProfiles[] = {"fill", "nofill", "cancel", "click", "manual"};

}  // namespace

MonkeyEvents::MonkeyEvents(uint64_t seed) : m_random(seed) {}

// Drawn by hand from the generator's raw output: the standard distributions may differ
// between library versions, and a seed must give the same events everywhere.
int MonkeyEvents::between(int lo, int hi) {
    const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
    return lo + static_cast<int>(m_random() % span);
}

std::string MonkeyEvents::point() {
    return std::to_string(between(0, kWidth - 1)) + " " + std::to_string(between(0, kHeight - 1));
}

MonkeyEvent MonkeyEvents::next() {
    MonkeyEvent e;
    if (m_contextLoss && between(0, 4) == 0) {
        const int gap = between(1, 8);
        e.label = "context lose +" + std::to_string(gap);
        e.lines = {"context lose", "frames " + std::to_string(gap)};
        return e;
    }
    // While in the background only what can reach a paused app comes: ad reports (the
    // shell's threads keep running), time, and the way back to the foreground.
    const int roll = between(0, 99);
    if (m_background) {
        if (roll < 40) {
            m_background = false;
            e.label = "foreground";
            e.lines = {"foreground"};
        } else if (roll < 80) {
            e.label = std::string("ads report ") + kReports[between(0, 5)];
            e.lines = {e.label};
        } else {
            e.label = "frames " + std::to_string(between(1, 60));
            e.lines = {e.label};
        }
    } else if (roll < 28) {
        std::string p = point();
        e.label = "tap " + p;
        e.lines = {e.label};
    } else if (roll < 47) {
        e.visibleIndex = between(0, 999);
        e.label = "tap-visible " + std::to_string(e.visibleIndex);
    } else if (roll < 53) {
        std::string p = point();
        int hold = between(2, 8);
        e.label = "short-press " + p + " " + std::to_string(hold);
        e.lines = {"press " + p, "frames " + std::to_string(hold), "release " + p};
    } else if (roll < 56) {
        std::string p = point();
        int hold = between(30, 90);
        e.label = "long-press " + p + " " + std::to_string(hold);
        e.lines = {"press " + p, "frames " + std::to_string(hold), "release " + p};
    } else if (roll < 64) {
        std::string a = point(), b = point();
        e.label = "drag " + a + " " + b + " " + std::to_string(between(8, 40));
        e.lines = {e.label};
    } else if (roll < 71) {
        std::string a = point(), b = point();
        e.label = "drag " + a + " " + b + " " + std::to_string(between(2, 5));  // a swipe
        e.lines = {e.label};
    } else if (roll < 72) {
        e.label = "key back";
        e.lines = {e.label};
    } else if (roll < 76) {
        m_background = true;
        e.label = "background";
        e.lines = {e.label};
    } else if (roll < 86) {
        e.label = std::string("ads report ") + kReports[between(0, 5)];
        e.lines = {e.label};
    } else if (roll < 89) {
        e.label = std::string("ads ") + kProfiles[between(0, 4)];
        e.lines = {e.label};
    } else {
        e.label = "frames " + std::to_string(between(1, 90));
        e.lines = {e.label};
    }
    // Frames pass between events, as between a player's touches.
    const int gap = between(1, 8);
    e.lines.push_back("frames " + std::to_string(gap));
    e.label += " +" + std::to_string(gap);
    return e;
}

}  // namespace garage_desktop
