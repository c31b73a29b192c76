/*
 * Checks three timed allowances of GameData against a clock that the test moves by hand. The
 * fixture routes GameData's time through g_now, so a test waits by adding seconds to it, and a
 * table lets one loop run the same checks on each allowance. An update stores now plus the period
 * as the deadline, and the matching can function must turn true only once the clock is past it.
 */
#include <climits>

#include "support/TempStore.h"
#include "engine/base/Log.h"

namespace {

int64_t g_now = 0;
int64_t fakeClock() { return g_now; }

class AllowancesTest : public TempStoreTest {
protected:
    void SetUp() override {
        TempStoreTest::SetUp();
        // Tests move this variable, so each one has to start from the same time again.
        g_now = 1700000000;
        GameData::setClock(fakeClock);
    }
};

// Ties a store key to its period in seconds and to the functions that check and restart that wait.
struct Allowance {
    const char* key;
    int64_t period;
    bool (*can)();
    void (*update)();
};

const Allowance kAllowances[] = {
    {"login24Time", 86400, GameData::canTurnTableFree, GameData::updateTurnTabelFreeTime},
    {"login05Time", 1800, GameData::canTurnTableGame, GameData::updateTurnTabelGameTime},
    {"vedioPlayTime", 3600, GameData::canPlayVedio, GameData::updatePlayVedioAdTime},
};

TEST_F(AllowancesTest, AFreshStoreHasEverythingAvailable) {
    for (const Allowance& a : kAllowances) EXPECT_TRUE(a.can()) << a.key;
    // With no key stored the deadline reads as 0, which lies before the clock, so nothing waits.
    EXPECT_EQ(GameData::getTurnTableFreeTime(), 0);
    EXPECT_EQ(GameData::getTurnTableGameTime(), 0);
}

// Waiting through exactly the period, then available one second later; the other two
// clocks are left alone.
TEST_F(AllowancesTest, EachClockWaitsOnePeriodStrictly) {
    for (const Allowance& a : kAllowances) {
        SCOPED_TRACE(a.key);
        // The clock is not rewound between rows: they start at 1700000000, 1700086401 and
        // 1700088202.
        const int64_t start = g_now;
        a.update();
        EXPECT_EQ(store().getLargeIntForKey(a.key), start + a.period);
        EXPECT_FALSE(a.can());
        g_now = start + a.period;  // equal to the deadline: still waiting
        EXPECT_FALSE(a.can());
        g_now += 1;
        EXPECT_TRUE(a.can());
        for (const Allowance& other : kAllowances) {
            if (&other != &a) {
                EXPECT_FALSE(store().hasKey(other.key)) << other.key;
            }
        }
        restart();
        // Without this the next row would find this key when it checks that the others are absent.
        store().deleteValueForKey(a.key);
    }
}

TEST_F(AllowancesTest, ReadFunctionsGiveTheDeadlineForACountdown) {
    GameData::updateTurnTabelFreeTime();
    EXPECT_EQ(GameData::getTurnTableFreeTime() - g_now, 86400);
    GameData::updateTurnTabelGameTime();
    EXPECT_EQ(GameData::getTurnTableGameTime() - g_now, 1800);
}

TEST_F(AllowancesTest, DeadlinesSurviveARestart) {
    GameData::updatePlayVedioAdTime();
    restart();
    EXPECT_FALSE(GameData::canPlayVedio());
    g_now += 3601;
    EXPECT_TRUE(GameData::canPlayVedio());
}

TEST_F(AllowancesTest, ClockChangesMoveTheWait) {
    GameData::updateTurnTabelGameTime();
    // The deadline is 1700001800 and the clock now reads 1699900000, so 101800 seconds remain; the
    // next move takes it to 1700100000.
    g_now -= 100000;  // set back: waits longer
    EXPECT_FALSE(GameData::canTurnTableGame());
    g_now += 200000;  // set forward: available at once
    EXPECT_TRUE(GameData::canTurnTableGame());
}

TEST_F(AllowancesTest, FreeGameRestartLogsNowAndTheDeadline) {
    engine::logging::clear();
    GameData::updateTurnTabelGameTime();
    EXPECT_EQ(engine::logging::matching("login24Time1:1700000000 1700001800").size(), 1u);
}

// Deadlines past January 2038 do not wrap.
TEST_F(AllowancesTest, DeadlinesPastThe2038BoundaryStayRight) {
    // Held in 64 bits so that the sums below cannot overflow int: the first deadline is 2147483547
    // + 86400 = 2147569947.
    const int64_t int32Max = INT32_MAX;
    g_now = int32Max - 100;
    GameData::updateTurnTabelFreeTime();
    EXPECT_EQ(GameData::getTurnTableFreeTime(), int32Max - 100 + 86400);
    EXPECT_FALSE(GameData::canTurnTableFree());

    restart();
    g_now = int32Max + 1;  // the first second a 32-bit clock cannot hold
    EXPECT_FALSE(GameData::canTurnTableFree());
    g_now = int32Max - 100 + 86400;
    EXPECT_FALSE(GameData::canTurnTableFree());
    g_now += 1;
    EXPECT_TRUE(GameData::canTurnTableFree());

    // And from a clock already past the boundary.
    g_now = int64_t(1) << 33;
    GameData::updatePlayVedioAdTime();
    EXPECT_FALSE(GameData::canPlayVedio());
    g_now += 3601;
    EXPECT_TRUE(GameData::canPlayVedio());
}

// A clock out of all reason (a device set to anything) and deadlines of any value: nothing
// wraps, a restart always makes the allowance wait, and the countdown to a deadline not yet
// due is never negative.
TEST_F(AllowancesTest, AnyClockAndAnyStoredDeadlineKeepTheirMeaning) {
    const int64_t clocks[] = {INT64_MAX, INT64_MAX - 1000, GameData::kLatestTime, -1, INT64_MIN};
    const int64_t deadlines[] = {INT64_MAX, INT64_MIN, INT64_MIN + 1, -1, GameData::kLatestTime + 1};
    for (int64_t clock : clocks) {
        SCOPED_TRACE(clock);
        g_now = clock;
        EXPECT_GE(GameData::now(), 0);
        EXPECT_LE(GameData::now(), GameData::kLatestTime);
        for (const Allowance& a : kAllowances) {
            SCOPED_TRACE(a.key);
            a.update();
            EXPECT_FALSE(a.can());
            // Compared with now() rather than g_now, because now() must stay between 0 and
            // kLatestTime even when the raw clock does not.
            EXPECT_EQ(store().getLargeIntForKey(a.key), GameData::now() + a.period);
        }
        for (int64_t deadline : deadlines) {
            SCOPED_TRACE(deadline);
            store().setLargeIntForKey("login24Time", deadline);
            // The branch taken depends on the clock. A deadline of kLatestTime + 1 lies above any
            // value now() may return, so reporting it as available would fail the first check.
            if (GameData::canTurnTableFree()) {
                EXPECT_LE(deadline, GameData::now());
            } else {
                EXPECT_GE(GameData::getTurnTableFreeTime() - GameData::now(), 0);
            }
        }
    }
}

TEST_F(AllowancesTest, DeadlinesWrittenAs32BitReadUnchanged) {
    // Stored through the 32-bit setter, then read through GameData's getters; this deadline is 500
    // seconds ahead of the clock.
    store().setIntegerForKey("login24Time", 1700000500);
    store().setIntegerForKey("login05Time", INT32_MAX);
    restart();
    EXPECT_EQ(GameData::getTurnTableFreeTime(), 1700000500);
    EXPECT_FALSE(GameData::canTurnTableFree());
    g_now = 1700000501;
    EXPECT_TRUE(GameData::canTurnTableFree());
    EXPECT_EQ(GameData::getTurnTableGameTime(), INT32_MAX);
    EXPECT_FALSE(GameData::canTurnTableGame());
}

}  // namespace
