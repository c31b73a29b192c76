// Frame times for the automation protocol's "stats": frames run, and for the whole frame
// (wall clock), its logic and its drawing the longest time and the 99th percentile, since
// the last reset, and how many frames ran without drawing. Constant memory: times go into logarithmic buckets 1% wide, so the
// percentile is the upper edge of its bucket (at most 1% above the true value); the
// longest time is exact.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace garage_desktop {

class FrameStats {
public:
    FrameStats();
    /// A frame whose drawing was skipped counts as a frame and in the wall and logic times,
    /// not in the drawing times.
    void add(double wallSeconds, double logicSeconds, double drawSeconds, bool drawn = true);
    void reset();
    uint64_t frames() const { return m_frames; }
    uint64_t skippedDrawings() const { return m_skipped; }
    /// "frames=N wall_max=… wall_p99=… logic_max=… logic_p99=… draw_max=… draw_p99=…
    /// draw_skipped=K", times in milliseconds with three decimals; K frames of the N ran
    /// without drawing.
    std::string summary() const;

    /// A series of times: its buckets and its longest.
    class Series {
    public:
        void add(double seconds);
        void reset();
        double longest() const { return m_longest; }
        /// The time under which `fraction` (0..1) of the added times lie; 0 when empty.
        double percentile(double fraction) const;

    private:
        static constexpr int kBuckets = 2400;  // 1 µs · 1.01^2400: past a day
        std::array<uint32_t, kBuckets> m_counts{};
        uint64_t m_total = 0;
        double m_longest = 0.;
    };

private:
    uint64_t m_frames = 0;
    uint64_t m_skipped = 0;
    Series m_wall, m_logic, m_draw;
};

}  // namespace garage_desktop
