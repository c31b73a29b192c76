// When the window's next frame may start: at most one frame per display refresh (60 a
// second). A display with vertical sync paces the frames it shows itself (showing one waits
// for the refresh); a frame that is not shown (it had not changed) and every frame of a
// display without vertical sync (a virtual X server) waits for the next tick of a 1/60 s
// grid, which runs on from the last refresh seen or from the first frame. A frame that ran
// past a tick waits for the next one rather than starting at once. Headless runs are not
// paced.
#pragma once

#include <chrono>

namespace garage_desktop {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacer(Clock::duration period = std::chrono::microseconds(16667)) : m_period(period) {}

    /// The moment the next frame may start, the last one having ended at `now`;
    /// `shownAtRefresh`: showing it waited for the display's refresh.
    Clock::time_point next(Clock::time_point now, bool shownAtRefresh);

private:
    Clock::duration m_period;
    Clock::time_point m_tick{};  // a moment on the grid
    bool m_started = false;
};

}  // namespace garage_desktop
