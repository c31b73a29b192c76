// The soak's random events: a seeded sequence of protocol lines (taps, presses, drags and
// swipes anywhere on the design screen, the back key, background and foreground, ad reports
// and ad profiles), each followed by a few frames. The sequence depends on the seed alone,
// never on what the game shows, so a seed replays the same events.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace garage_desktop {

struct MonkeyEvent {
    /// What the event is, as it is listed in a report ("tap 310 422", "long-press 80 600 90").
    std::string label;
    /// The protocol lines that make it, run in order; each runs to its answer.
    std::vector<std::string> lines;
    /// For "tap-visible": taps the K-th (0-based, modulo their number) visible picture of
    /// the running scene, front-most first; the runner resolves it to a tap. -1 otherwise.
    long long visibleIndex = -1;
};

class MonkeyEvents {
public:
    /// The design screen events land on.
    static constexpr int kWidth = 1280, kHeight = 720;

    explicit MonkeyEvents(uint64_t seed);
    MonkeyEvent next();
    /// With `on`, one event in five is "context lose" (in the foreground or the
    /// background); off (the default) leaves the sequence of a seed as it was.
    void setContextLoss(bool on) { m_contextLoss = on; }
    bool inBackground() const { return m_background; }

private:
    int between(int lo, int hi);  // inclusive
    std::string point();
    std::mt19937_64 m_random;
    bool m_background = false;  // a "background" was sent and no "foreground" yet
    bool m_contextLoss = false;
};

}  // namespace garage_desktop
