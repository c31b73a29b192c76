#include "desktop/FramePacer.h"

namespace garage_desktop {

FramePacer::Clock::time_point FramePacer::next(Clock::time_point now, bool shownAtRefresh) {
    if (shownAtRefresh || !m_started) {
        // The refresh just passed (or this is the first frame): the grid runs on from here.
        m_started = true;
        m_tick = now;
        if (shownAtRefresh) return now;
    }
    if (now < m_tick) return m_tick;
    // The first tick of the grid after `now`.
    const auto ticks = (now - m_tick) / m_period + 1;
    m_tick += m_period * ticks;
    return m_tick;
}

}  // namespace garage_desktop
