// Frame times for the automation protocol's "stats": frames run, and for the whole frame
// (wall clock), its logic and its drawing the longest time and the 99th percentile, since
// the last reset, and how many frames ran without drawing. Constant memory: times go into logarithmic buckets 1% wide, so the
// percentile is the upper edge of its bucket (at most 1% above the true value); the
// longest time is exact.
//
// Beside the times, what each frame the GPU drew cost (engine::FrameCost): draw calls,
// texture binds, quads and the fill ratio, their longest and 99th percentile the same way
// (counts exact below 100, within 1% above; the fill within 1%).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace garage_desktop {

class FrameStats {
public:
    FrameStats();
    /// A frame whose drawing was skipped counts as a frame and in the wall and logic times,
    /// not in the drawing times.
    void add(double wallSeconds, double logicSeconds, double drawSeconds, bool drawn = true);
    /// The GPU work of a frame that was drawn.
    void addCost(size_t drawCalls, size_t textureBinds, size_t quads, double fill);
    /// A frame the view did not draw again: it equalled the last one.
    void addUnchanged() { ++m_unchanged; }
    void reset();
    uint64_t frames() const { return m_frames; }
    uint64_t skippedDrawings() const { return m_skipped; }
    /// "frames=N wall_max=… wall_p99=… logic_max=… logic_p99=… draw_max=… draw_p99=…
    /// draw_calls_max=N draw_calls_p99=N binds_max=N binds_p99=N quads_max=N quads_p99=N
    /// fill_max=F fill_p99=F unchanged=N draw_skipped=K", times in milliseconds with three
    /// decimals, the fill ratio with two; unchanged: frames not drawn again (among the N
    /// frames); K frames of the N ran without drawing.
    std::string summary() const;

    /// A series of times: its buckets and its longest.
    class Series {
    public:
        /// `smallest`: the upper edge of the first bucket (1 µs for times).
        explicit Series(double smallest = 1e-6) : m_smallest(smallest) {}
        void add(double seconds);
        void reset();
        double longest() const { return m_longest; }
        /// The time under which `fraction` (0..1) of the added times lie; 0 when empty.
        double percentile(double fraction) const;

    private:
        static constexpr int kBuckets = 2400;  // 1 µs · 1.01^2400: past a day
        double m_smallest;
        std::array<uint32_t, kBuckets> m_counts{};
        uint64_t m_total = 0;
        double m_longest = 0.;
    };

    /// Whole numbers (0 and up) in a Series, one above their value so that 0 has a bucket.
    class Counts {
    public:
        void add(size_t n) { m_series.add(double(n) + 1.); }
        void reset() { m_series.reset(); }
        size_t longest() const;
        size_t percentile(double fraction) const;

    private:
        Series m_series{1.};
    };

private:
    uint64_t m_frames = 0;
    uint64_t m_skipped = 0;
    uint64_t m_unchanged = 0;
    Series m_wall, m_logic, m_draw;
    Counts m_drawCalls, m_binds, m_quads;
    Series m_fill{1e-3};
};

}  // namespace garage_desktop
