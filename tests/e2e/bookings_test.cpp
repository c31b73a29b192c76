// Bookings through the real runner when the phone kills the app or the ad network repeats
// itself: the runner killed with SIGKILL in the middle of a wheel spin or a scrub and
// started again on the same data folder keeps every spin with its prize and every wash
// stage with its charge; a "watched" report sent twice for one video pays once.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "RunnerProcess.h"
#include "support/TempDir.h"

namespace {

bool ok(const std::string& answer) { return answer.rfind("ok", 0) == 0; }

int number(RunnerProcess& runner, const std::string& key) {
    const std::string a = runner.send("get " + key);
    EXPECT_TRUE(ok(a)) << key << ": " << a;
    return std::atoi(a.c_str() + 3);
}

const std::vector<std::string> kArgs = {"--no-java", "--size", "320x180"};

// SIGKILL, then the runner again on the same folder, in the showroom.
std::unique_ptr<RunnerProcess> killAndRestart(std::unique_ptr<RunnerProcess> runner, const std::string& dir) {
    runner->signal(SIGKILL);
    EXPECT_EQ(runner->waitExit(), 128 + SIGKILL);
    runner.reset();
    auto again = RunnerProcess::onFolder(dir, kArgs);
    EXPECT_TRUE(waitForScene(*again, "StartGame"));
    return again;
}

// A free spin killed while the disc turns or after it stopped, before the prize is
// collected: after the restart the spin is used and its prize is in the coins.
TEST(KilledBookings, AWheelSpinKilledBeforeItsPrizeIsCollectedPaysThePrize) {
    struct Case {
        const char* name;
        const char* wait;
    };
    for (const Case& c : {Case{"while it turns", "wait 2"}, Case{"stopped, not collected", "wait 8"}}) {
        SCOPED_TRACE(c.name);
        testing_io::TempDir dir;
        auto runner = RunnerProcess::onFolder(dir.path(), kArgs);
        ASSERT_TRUE(waitForScene(*runner, "StartGame"));
        const int coins = number(*runner, "totalMoney");
        ASSERT_TRUE(openWheel(*runner, false));
        ASSERT_TRUE(ok(runner->send("tap-frame mf/zhuanpan_3.png")));
        runner->send(c.wait);
        const int shown = number(*runner, "presentMoney");  // the prize once the disc stops
        runner = killAndRestart(std::move(runner), dir.path());
        EXPECT_NE(runner->send("get login24Time"), "ok 0") << "the day's spin is used";
        const int prize = number(*runner, "totalMoney") - coins;
        EXPECT_TRUE(prize == 10 || prize == 50 || prize == 200 || prize == 500 || prize == 1000) << prize;
        if (shown > 0) {
            EXPECT_EQ(prize, shown);
        }
        // Paid once: another start pays nothing more.
        runner = killAndRestart(std::move(runner), dir.path());
        EXPECT_EQ(number(*runner, "totalMoney"), coins + prize);
        EXPECT_EQ(runner->quit(), 0);
    }
}

// A scrub killed with the finger still on the car after two stages: both are paid.
TEST(KilledBookings, AScrubKilledInTheMiddleKeepsEachCompletedStagePaidFor) {
    testing_io::TempDir dir;
    auto runner = RunnerProcess::onFolder(dir.path(), kArgs);
    ASSERT_TRUE(ok(runner->send("set numberClean1 0")));
    ASSERT_TRUE(enterGarageFromShowroom(*runner));
    ASSERT_TRUE(ok(runner->send("tap 1195 85")));  // to the wash bay
    runner->send("wait 1");
    ASSERT_EQ(runner->send("get homePageNum"), "ok 3");
    const int coins = number(*runner, "totalMoney");
    const int experience = number(*runner, "totalExperience");
    const std::string sponge = runner->send("find-frame zhuangshi_xiche_2.png");
    float x = 0, y = 0;
    ASSERT_EQ(std::sscanf(sponge.c_str() + sponge.find("pos="), "pos=%f,%f", &x, &y), 2) << sponge;
    ASSERT_TRUE(ok(runner->send("press " + std::to_string(int(x)) + " " + std::to_string(int(y)))));
    runner->send("frames 1");
    ASSERT_TRUE(ok(runner->send("move 640 300")));
    runner->send("frames 100");  // 50 and 40 frames of contact: two stages
    ASSERT_EQ(runner->send("get numberClean1"), "ok 2");
    runner = killAndRestart(std::move(runner), dir.path());
    EXPECT_EQ(runner->send("get numberClean1"), "ok 2");
    EXPECT_EQ(number(*runner, "totalMoney"), coins - 8);
    EXPECT_EQ(number(*runner, "totalExperience"), experience + 2);
    EXPECT_EQ(runner->quit(), 0);
}

// "watched" twice for one video: the showroom's free coins pay 500 once, and the wheel's
// video spin gives one spin.
TEST(RepeatedReports, AWatchedReportSentTwicePaysOnce) {
    {
        SCOPED_TRACE("the showroom's free coins");
        RunnerProcess runner({"--ads", "manual", "--size", "320x180"});
        ASSERT_TRUE(runner.started());
        ASSERT_TRUE(waitForScene(runner, "StartGame"));
        runner.send("wait 0.5");
        ASSERT_TRUE(ok(runner.send("tap-frame tubiao_gai_1.png")));
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(runner.send("ads report viewed"), "ok ads report viewed");
            runner.send("wait 1");
        }
        EXPECT_EQ(number(runner, "totalMoney"), 200 + 500);
        EXPECT_EQ(runner.quit(), 0);
    }
    {
        SCOPED_TRACE("the wheel's video spin");
        RunnerProcess runner({"--ads", "manual", "--size", "320x180"});
        ASSERT_TRUE(runner.started());
        ASSERT_TRUE(waitForScene(runner, "StartGame"));
        ASSERT_TRUE(openWheel(runner, true));
        ASSERT_TRUE(ok(runner.send("tap-frame mf/zhuanpan_3.png")));  // the video
        ASSERT_EQ(runner.send("ads report viewed"), "ok ads report viewed");
        runner.send("wait 1");
        ASSERT_EQ(runner.send("get choujiaShiPing"), "ok true") << "a spin for the video";
        ASSERT_TRUE(ok(runner.send("tap-frame mf/zhuanpan_3.png")));  // spent
        EXPECT_EQ(runner.send("get choujiaShiPing"), "ok false");
        ASSERT_EQ(runner.send("ads report viewed"), "ok ads report viewed");
        runner.send("wait 9");
        EXPECT_EQ(runner.send("get choujiaShiPing"), "ok false") << "no second spin for the same video";
        EXPECT_EQ(runner.quit(), 0);
    }
}

}  // namespace
