// The soak's random events: a seeded sequence of protocol lines (taps, presses, drags and
// swipes, taps on what can be tapped, the back key, background and foreground, ad reports
// and ad profiles, the game's clock moving on as a phone's does), each followed by a few
// frames. Which kinds come, and how often, follows
// the area the game is in (a swipe where a scene listens for one: the showroom's card, the
// lane run's lanes, the wash bay's sponge; taps where the road race jumps): the sequence
// depends on the seed and on the areas it is asked for alone, so a seed meeting the same
// game replays the same events.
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
    /// For "tap-control" and "drag-control": the K-th (0-based, modulo their number) of the
    /// controls a touch can reach now (see InputView), front-most first. -1 otherwise.
    long long controlIndex = -1;
    /// For "drag-control": from the control to this point over `dragFrames` frames.
    int dragToX = 0, dragToY = 0, dragFrames = 0;
    /// For "drag-from": the same from the visible picture of this frame (the wash bay's
    /// sponge); the runner resolves it to a drag, or to nothing when it is not shown.
    std::string dragFrom;
};

class MonkeyEvents {
public:
    /// The design screen events land on.
    static constexpr int kWidth = 1280, kHeight = 720;

    explicit MonkeyEvents(uint64_t seed);
    /// The next event for a game in `area` (the runner's name for where the game is: the
    /// scene's layer class, ":N" for a garage station, ":results", "LuckyLayer" for the wheel).
    MonkeyEvent next(const std::string& area);
    bool inBackground() const { return m_background; }
    /// With `on`, contextLoss() makes one event in five a "context lose" (in the foreground
    /// or the background); off (the default) leaves the sequence of a seed as it was.
    void setContextLoss(bool on) { m_contextLoss = on; }
    /// Asked before each event (in place of next() or of a step of the way): whether it is a
    /// context loss, and if so the event.
    bool contextLoss(MonkeyEvent& e);
    /// A restart brings the app to the foreground.
    void restarted() { m_background = false; }

    /// The generator's whole state as text, and back (false for text that is not one).
    std::string state() const;
    bool restore(const std::string& text);

private:
    int between(int lo, int hi);  // inclusive
    std::string point();
    std::string frames(int lo, int hi);
    MonkeyEvent shared(int roll);  // the kinds every area has
    std::mt19937_64 m_random;
    bool m_background = false;  // a "background" was sent and no "foreground" yet
    bool m_contextLoss = false;
};

}  // namespace garage_desktop
