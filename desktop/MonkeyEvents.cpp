#include "desktop/MonkeyEvents.h"

#include <sstream>

namespace garage_desktop {

namespace {

const char* const kReports[] = {"viewed", "clicked", "canceled", "closed", "banner", "loaded"};
const char* const kProfiles[] = {"fill", "nofill", "cancel", "click", "manual"};

// The kinds an area's own events are drawn from, with their weights (out of 100).
enum class Kind { Tap, Visible, Control, ShortPress, LongPress, Drag, Swipe, CardSwipe, LaneSwipe, DragControl,
                  Sponge, DoubleTap, Frames };
struct Weight {
    Kind kind;
    int weight;
};
struct Mix {
    const char* area;  // a prefix of the area name
    std::vector<Weight> weights;
};

const std::vector<Mix>& mixes() {
    static const std::vector<Mix> kMixes = {
        // the showroom: its buttons, and swipes across the card from car to car
        {"StartGame", {{Kind::Control, 40}, {Kind::CardSwipe, 25}, {Kind::Tap, 10}, {Kind::Visible, 10},
                       {Kind::Drag, 5}, {Kind::LongPress, 5}, {Kind::ShortPress, 5}}},
        // the wheel: spin, prize, close; a spin runs 7.5 s
        {"LuckyLayer", {{Kind::Control, 55}, {Kind::Tap, 15}, {Kind::Frames, 20}, {Kind::Visible, 10}}},
        // the wash bay: the sponge dragged over the car
        {"GameScene:3", {{Kind::Sponge, 25}, {Kind::DragControl, 10}, {Kind::Control, 35}, {Kind::Tap, 10},
                         {Kind::Visible, 10}, {Kind::LongPress, 5}, {Kind::Swipe, 5}}},
        {"GameScene", {{Kind::Control, 50}, {Kind::Tap, 15}, {Kind::Visible, 15}, {Kind::LongPress, 5},
                       {Kind::ShortPress, 5}, {Kind::Drag, 5}, {Kind::Swipe, 5}}},
        {"ChooseClose", {{Kind::Control, 55}, {Kind::Tap, 15}, {Kind::Visible, 15}, {Kind::Swipe, 5}, {Kind::Drag, 5},
                         {Kind::Frames, 5}}},
        {"RoadRace:results", {{Kind::Control, 40}, {Kind::Frames, 40}, {Kind::Tap, 10}, {Kind::Visible, 10}}},
        {"GameTwo:results", {{Kind::Control, 40}, {Kind::Frames, 40}, {Kind::Tap, 10}, {Kind::Visible, 10}}},
        // the road race: taps jump (twice before landing)
        // (its one other control is the way out of the race)
        {"RoadRace", {{Kind::Tap, 50}, {Kind::DoubleTap, 15}, {Kind::Frames, 23}, {Kind::Control, 2},
                      {Kind::LongPress, 5}, {Kind::Swipe, 5}}},
        // the lane run: vertical swipes change lanes
        {"GameTwo", {{Kind::LaneSwipe, 55}, {Kind::Tap, 10}, {Kind::Frames, 25}, {Kind::Control, 2},
                     {Kind::Drag, 4}, {Kind::LongPress, 4}}},
        // anywhere else (the loading and home pages)
        {"", {{Kind::Tap, 20}, {Kind::Visible, 15}, {Kind::Control, 35}, {Kind::ShortPress, 8}, {Kind::LongPress, 4},
              {Kind::Drag, 9}, {Kind::Swipe, 9}}},
    };
    return kMixes;
}

const Mix& mixFor(const std::string& area) {
    for (const Mix& m : mixes())
        if (area.rfind(m.area, 0) == 0) return m;
    return mixes().back();
}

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

std::string MonkeyEvents::frames(int lo, int hi) { return "frames " + std::to_string(between(lo, hi)); }

// While in the background only what can reach a paused app comes: ad reports (the shell's
// threads keep running), time, and the way back to the foreground. In the foreground every
// area shares the life-cycle, ad and time events and the back key.
MonkeyEvent MonkeyEvents::shared(int roll) {
    MonkeyEvent e;
    if (m_background) {
        if (roll < 40) {
            m_background = false;
            e.label = "foreground";
        } else if (roll < 75) {
            e.label = std::string("ads report ") + kReports[between(0, 5)];
        } else if (roll < 85) {
            e.label = "clock +" + std::to_string(between(60, 7200));  // the phone's clock runs on
        } else {
            e.label = frames(1, 60);
        }
    } else if (roll < 1) {
        e.label = "key back";
    } else if (roll < 4) {
        m_background = true;
        e.label = "background";
    } else if (roll < 10) {
        e.label = std::string("ads report ") + kReports[between(0, 5)];
    } else if (roll < 12) {
        e.label = std::string("ads ") + kProfiles[between(0, 4)];
    } else if (roll < 13) {
        e.label = "clock +" + std::to_string(between(60, 7200));
    } else {
        e.label = frames(1, 90);
    }
    e.lines = {e.label};
    return e;
}

bool MonkeyEvents::contextLoss(MonkeyEvent& e) {
    if (!m_contextLoss || between(0, 4) != 0) return false;
    const int gap = between(1, 8);
    e = MonkeyEvent();
    e.label = "context lose +" + std::to_string(gap);
    e.lines = {"context lose", "frames " + std::to_string(gap)};
    return true;
}

MonkeyEvent MonkeyEvents::next(const std::string& area) {
    MonkeyEvent e;
    const int roll = between(0, 99);
    if (m_background || roll < 20) {
        e = shared(roll);
    } else {
        const Mix& mix = mixFor(area);
        int pick = between(0, 99);
        Kind kind = mix.weights.back().kind;
        for (const Weight& w : mix.weights) {
            if (pick < w.weight) {
                kind = w.kind;
                break;
            }
            pick -= w.weight;
        }
        auto press = [&](const char* name, int lo, int hi) {
            const std::string p = point();
            const int hold = between(lo, hi);
            e.label = std::string(name) + " " + p + " " + std::to_string(hold);
            e.lines = {"press " + p, "frames " + std::to_string(hold), "release " + p};
        };
        auto drag = [&](int x0, int y0, int x1, int y1, int n) {
            auto clampX = [](int x) { return x < 0 ? 0 : x >= kWidth ? kWidth - 1 : x; };
            auto clampY = [](int y) { return y < 0 ? 0 : y >= kHeight ? kHeight - 1 : y; };
            e.label = "drag " + std::to_string(clampX(x0)) + " " + std::to_string(clampY(y0)) + " " +
                      std::to_string(clampX(x1)) + " " + std::to_string(clampY(y1)) + " " + std::to_string(n);
            e.lines = {e.label};
        };
        switch (kind) {
            case Kind::Tap:
                e.label = "tap " + point();
                e.lines = {e.label};
                break;
            case Kind::DoubleTap: {
                const std::string p = point();
                const std::string gap = frames(2, 12);
                e.label = "double-tap " + p + " " + gap.substr(7);
                e.lines = {"tap " + p, gap, "tap " + p};
                break;
            }
            case Kind::Visible:
                e.visibleIndex = between(0, 999);
                e.label = "tap-visible " + std::to_string(e.visibleIndex);
                break;
            case Kind::Control:
                e.controlIndex = between(0, 999);
                e.label = "tap-control " + std::to_string(e.controlIndex);
                break;
            case Kind::DragControl:
                e.controlIndex = between(0, 999);
                e.dragToX = between(440, 840);
                e.dragToY = between(220, 420);
                e.dragFrames = between(20, 400);
                e.label = "drag-control " + std::to_string(e.controlIndex) + " " + std::to_string(e.dragToX) + " " +
                          std::to_string(e.dragToY) + " " + std::to_string(e.dragFrames);
                break;
            case Kind::Sponge:
                // the wash bay's sponge from its bucket over the car, held there a while
                e.dragFrom = "zhuangshi_xiche_2.png";
                e.dragToX = between(440, 840);
                e.dragToY = between(220, 420);
                e.dragFrames = between(20, 400);
                e.label = "drag-from " + e.dragFrom + " " + std::to_string(e.dragToX) + " " + std::to_string(e.dragToY) +
                          " " + std::to_string(e.dragFrames);
                break;
            case Kind::ShortPress: press("short-press", 2, 8); break;
            case Kind::LongPress: press("long-press", 30, 90); break;
            case Kind::Drag: {
                const std::string a = point(), b = point();
                e.label = "drag " + a + " " + b + " " + std::to_string(between(8, 40));
                e.lines = {e.label};
                break;
            }
            case Kind::Swipe: {
                const std::string a = point(), b = point();
                e.label = "drag " + a + " " + b + " " + std::to_string(between(2, 5));
                e.lines = {e.label};
                break;
            }
            case Kind::CardSwipe: {
                // across the card, to the left (the next car) or to the right
                const int x = between(500, 780), y = between(250, 420);
                const int dx = between(100, 300) * (between(0, 1) ? 1 : -1);
                drag(x, y, x + dx, y + between(-20, 20), between(3, 8));
                break;
            }
            case Kind::LaneSwipe: {
                const int x = between(100, 1180), y = between(150, 570);
                const int dy = between(120, 260) * (between(0, 1) ? 1 : -1);
                drag(x, y, x + between(-20, 20), y + dy, between(3, 10));
                break;
            }
            case Kind::Frames:
                e.label = frames(10, 200);
                e.lines = {e.label};
                break;
        }
    }
    // Frames pass between events, as between a player's touches.
    const int gap = between(1, 8);
    e.lines.push_back("frames " + std::to_string(gap));
    e.label += " +" + std::to_string(gap);
    return e;
}

std::string MonkeyEvents::state() const {
    std::ostringstream out;
    out << (m_background ? 1 : 0) << ' ' << m_random;
    return out.str();
}

bool MonkeyEvents::restore(const std::string& text) {
    std::istringstream in(text);
    int background = 0;
    std::mt19937_64 random;
    if (!(in >> background >> random)) return false;
    m_background = background != 0;
    m_random = random;
    return true;
}

}  // namespace garage_desktop
