// The window's frame pacing: frames start on the ticks of a 1/60 s grid, never two in one
// tick, and follow the display's refresh where showing a frame waited for it.
#include <gtest/gtest.h>

#include "desktop/FramePacer.h"

namespace {

using garage_desktop::FramePacer;
using Clock = FramePacer::Clock;
using std::chrono::microseconds;

constexpr microseconds kPeriod(16667);

TEST(FramePacer, FramesStartOnTheGridAndALateOneWaitsForTheNextTick) {
    FramePacer pacer(kPeriod);
    const Clock::time_point t0{};
    // The first frame's end starts the grid; frames of 3 ms each start a period apart,
    // without drift.
    Clock::time_point start = pacer.next(t0, false);
    ASSERT_EQ(start, t0 + kPeriod);
    for (int i = 2; i <= 600; ++i) {
        start = pacer.next(start + microseconds(3000), false);
        ASSERT_EQ(start, t0 + kPeriod * i) << "frame " << i;
    }
    // One that ran 25 ms, past the tick after it: not at once, but at the tick after that.
    const Clock::time_point late = pacer.next(start + microseconds(25000), false);
    EXPECT_EQ(late, start + kPeriod * 2);
    // Ending exactly on a tick: that tick has passed, the next one is the start.
    EXPECT_EQ(pacer.next(late + kPeriod, false), late + kPeriod * 2);
}

TEST(FramePacer, AShownFrameThatWaitedForTheRefreshSetsTheGrid) {
    FramePacer pacer(kPeriod);
    const Clock::time_point t0{};
    pacer.next(t0, false);
    // The swap returned at the refresh, 7 ms off the grid: the grid follows the display.
    const Clock::time_point refresh = t0 + microseconds(23667);
    EXPECT_EQ(pacer.next(refresh, true), refresh + kPeriod);
    // A frame that was not shown (unchanged) keeps to that grid.
    EXPECT_EQ(pacer.next(refresh + kPeriod + microseconds(1000), false), refresh + kPeriod * 2);
}

}  // namespace
