// When the window's next frame may start: at most one frame per display refresh (60 a
// second). Frames start on the ticks of a 1/60 s grid; a frame that ran past a tick waits
// for the next one rather than starting at once. Where showing a frame waited for the
// display's refresh (vertical sync), the grid runs on from that refresh, so frames stay in
// step with the display; otherwise (a virtual X server, a driver that claims a swap interval
// and does not wait, a frame not shown because it had not changed) it runs on as it was.
// Headless runs are not paced.
#pragma once

#include <chrono>

namespace garage_desktop {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacer(Clock::duration period = std::chrono::microseconds(16667)) : m_period(period) {}

    /// The moment the next frame may start, the last one having ended at `now`; `atRefresh`:
    /// it was shown on a display with vertical sync, whose refresh has just passed.
    Clock::time_point next(Clock::time_point now, bool atRefresh);

private:
    Clock::duration m_period;
    Clock::time_point m_tick{};  // a moment on the grid
    bool m_started = false;
};

}  // namespace garage_desktop
