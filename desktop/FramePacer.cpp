#include "desktop/FramePacer.h"

namespace garage_desktop {

FramePacer::Clock::time_point FramePacer::next(Clock::time_point now, bool atRefresh) {
    if (atRefresh || !m_started) {
        m_started = true;
        m_tick = now;
    }
    if (now < m_tick) return m_tick;
    // The first tick of the grid after `now`.
    m_tick += m_period * ((now - m_tick) / m_period + 1);
    return m_tick;
}

}  // namespace garage_desktop
