#include "desktop/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace garage_desktop {

namespace {

constexpr double kSmallest = 1e-6;  // the first bucket holds everything up to 1 µs
constexpr double kGrowth = 1.01;
const double kLogGrowth = std::log(kGrowth);

}  // namespace

void FrameStats::Series::add(double seconds) {
    if (!(seconds >= 0.)) seconds = 0.;  // NaN or a clock that stepped back
    m_longest = std::max(m_longest, seconds);
    int bucket = 0;
    if (seconds > kSmallest) bucket = static_cast<int>(std::ceil(std::log(seconds / kSmallest) / kLogGrowth));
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
    uint64_t seen = 0;
    for (int b = 0; b < kBuckets; ++b) {
        seen += m_counts[static_cast<size_t>(b)];
        if (static_cast<double>(seen) >= wanted) return std::min(kSmallest * std::pow(kGrowth, b), m_longest);
    }
    return m_longest;
}

FrameStats::FrameStats() = default;

void FrameStats::add(double wallSeconds, double logicSeconds, double drawSeconds, bool drawn) {
    ++m_frames;
    m_wall.add(wallSeconds);
    m_logic.add(logicSeconds);
    if (drawn) m_draw.add(drawSeconds);
    else ++m_skipped;
}

void FrameStats::reset() {
    m_frames = 0;
    m_skipped = 0;
    m_wall.reset();
    m_logic.reset();
    m_draw.reset();
}

std::string FrameStats::summary() const {
    char buf[288];
    std::snprintf(buf, sizeof buf,
                  "frames=%llu wall_max=%.3f wall_p99=%.3f logic_max=%.3f logic_p99=%.3f draw_max=%.3f draw_p99=%.3f "
                  "draw_skipped=%llu",
                  static_cast<unsigned long long>(m_frames), m_wall.longest() * 1e3, m_wall.percentile(0.99) * 1e3,
                  m_logic.longest() * 1e3, m_logic.percentile(0.99) * 1e3, m_draw.longest() * 1e3,
                  m_draw.percentile(0.99) * 1e3, static_cast<unsigned long long>(m_skipped));
    return buf;
}

}  // namespace garage_desktop
