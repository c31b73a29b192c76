/*
 * Each measured value goes into a histogram whose bucket edges grow by a fixed factor, so memory
 * stays the same however many frames run. The frame loop's figures come in through two separate
 * calls, one for times and one for GPU cost, and the summary reads longest values and percentiles
 * back out without changing anything. Whole-number figures pass through the same histogram shifted
 * up by one and are shifted back on reading.
 */
#include "desktop/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace garage_desktop {

namespace {

// Bucket b ends at m_smallest * 1.01^b, and bucket 0 takes everything up to m_smallest; add() and
// percentile() must use the same factor.
constexpr double kGrowth = 1.01;
const double kLogGrowth = std::log(kGrowth);

}  // namespace

void FrameStats::Series::add(double seconds) {
    // Written as a negated test because every comparison with NaN is false.
    if (!(seconds >= 0.)) seconds = 0.;  // NaN or a clock that stepped back
    m_longest = std::max(m_longest, seconds);
    int bucket = 0;
    // Rounding up puts the value at or below its bucket's edge: 1 ms over 1 µs gives 694.2, so
    // bucket 695, whose edge is about 1.008 ms.
    if (seconds > m_smallest) bucket = static_cast<int>(std::ceil(std::log(seconds / m_smallest) / kLogGrowth));
    bucket = std::min(std::max(bucket, 0), kBuckets - 1);
    ++m_counts[static_cast<size_t>(bucket)];
    ++m_total;
}

void FrameStats::Series::reset() {
    m_counts.fill(0);
    m_total = 0;
    m_longest = 0.;
}

double FrameStats::Series::percentile(double fraction) const {
    if (m_total == 0) return 0.;
    // The smallest bucket edge with at least `fraction` of the times at or below it.
    const double wanted = std::ceil(fraction * static_cast<double>(m_total));
    // With 10 times and 0.99, wanted is 10, so the slowest one decides; the cap at m_longest keeps
    // the edge from exceeding it.
    uint64_t seen = 0;
    for (int b = 0; b < kBuckets; ++b) {
        seen += m_counts[static_cast<size_t>(b)];
        if (static_cast<double>(seen) >= wanted) return std::min(m_smallest * std::pow(kGrowth, b), m_longest);
    }
    return m_longest;
}

size_t FrameStats::Counts::longest() const {
    const double l = m_series.longest();
    return l < 1. ? 0 : static_cast<size_t>(std::llround(l - 1.));
}

size_t FrameStats::Counts::percentile(double fraction) const {
    // The bucket's upper edge lies less than 1% above the true value plus one: the whole
    // number under it is the true one while that is below 100.
    const double p = m_series.percentile(fraction);
    // A count of 3 is stored as 4, in the bucket ending near 4.03, which floors to 4 and gives 3
    // back. The 1e-9 absorbs rounding just under a whole number; an empty series gives 0.
    return p < 1. ? 0 : static_cast<size_t>(std::floor(p + 1e-9) - 1.);
}

FrameStats::FrameStats() = default;

void FrameStats::add(double wallSeconds, double logicSeconds, double drawSeconds, bool drawn) {
    ++m_frames;
    m_wall.add(wallSeconds);
    m_logic.add(logicSeconds);
    // A skipped drawing adds no time, as near-zero entries would pull the drawing percentile down.
    if (drawn) m_draw.add(drawSeconds);
    else ++m_skipped;
}

void FrameStats::addCost(size_t drawCalls, size_t textureBinds, size_t quads, double fill) {
    m_drawCalls.add(drawCalls);
    m_binds.add(textureBinds);
    m_quads.add(quads);
    m_fill.add(fill);
}

void FrameStats::reset() {
    m_frames = 0;
    m_skipped = 0;
    m_unchanged = 0;
    m_wall.reset();
    m_logic.reset();
    m_draw.reset();
    m_drawCalls.reset();
    m_binds.reset();
    m_quads.reset();
    m_fill.reset();
}

std::string FrameStats::summary() const {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "frames=%llu wall_max=%.3f wall_p99=%.3f logic_max=%.3f logic_p99=%.3f draw_max=%.3f draw_p99=%.3f"
                  " draw_calls_max=%zu draw_calls_p99=%zu binds_max=%zu binds_p99=%zu quads_max=%zu quads_p99=%zu"
                  " fill_max=%.2f fill_p99=%.2f unchanged=%llu draw_skipped=%llu",
                  static_cast<unsigned long long>(m_frames), m_wall.longest() * 1e3, m_wall.percentile(0.99) * 1e3,
                  m_logic.longest() * 1e3, m_logic.percentile(0.99) * 1e3, m_draw.longest() * 1e3,
                  m_draw.percentile(0.99) * 1e3, m_drawCalls.longest(), m_drawCalls.percentile(0.99),
                  m_binds.longest(), m_binds.percentile(0.99), m_quads.longest(), m_quads.percentile(0.99),
                  m_fill.longest(), m_fill.percentile(0.99), static_cast<unsigned long long>(m_unchanged),
                  static_cast<unsigned long long>(m_skipped));
    return buf;
}

}  // namespace garage_desktop
