// The real runner with the desktop shell's manual ad profile: at the wash bay the ornament
// tab is opened and an ornament bought with exactly its price, read back from the store;
// then the shortfall dialog's coin video is watched (500 coins) and, the next time,
// clicked before it ends (nothing).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "RunnerProcess.h"

namespace {

bool ok(const std::string& answer) { return answer.rfind("ok", 0) == 0; }

// Sends a report; the shell sends it from a thread of its own.
void report(RunnerProcess& runner, const std::string& kind) {
    EXPECT_EQ(runner.send("ads report " + kind), "ok ads report " + kind);
}

// Runs frames until the layer that blocks the garage during the video is gone.
bool blockGone(RunnerProcess& runner) {
    for (int i = 0; i < 600; ++i) {
        if (runner.send("find coinVideoBlock") == "ok 0") return true;
        runner.send("frames 3");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(RunnerPurchase, BuyAnOrnamentWithExactlyItsPriceThenEarnCoinsWithAVideo) {
    RunnerProcess runner({"--ads", "manual"});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(enterGarageFromShowroom(runner));
    ASSERT_TRUE(ok(runner.send("set levelNum 20")));
    ASSERT_TRUE(ok(runner.send("set totalMoney 500")));
    // To the wash bay, then the ornament tab.
    ASSERT_TRUE(ok(runner.send("tap 1195 85")));
    EXPECT_EQ(runner.send("wait 2"), "ok wait 2");
    EXPECT_EQ(runner.send("get homePageNum"), "ok 3");
    ASSERT_TRUE(ok(runner.send("tap-frame zhuangshi_anniu_4.png")));
    EXPECT_EQ(runner.send("get button"), "ok 4");
    EXPECT_EQ(runner.send("frames 2"), "ok frames 2");

    // Car 1's second ornament: 500 coins. Item buttons are found by their names and by
    // the picture they show.
    EXPECT_EQ(runner.send("find-frame decoration37.png").rfind("ok 1 ", 0), 0u);
    ASSERT_TRUE(ok(runner.send("tap-node color37")));
    EXPECT_EQ(runner.send("get buyBarcode"), "ok 37");
    EXPECT_EQ(runner.send("get buyMoney"), "ok 500");
    runner.send("sounds");
    ASSERT_TRUE(ok(runner.send("tap-frame goumai_3.png")));
    EXPECT_EQ(runner.send("frames 2"), "ok frames 2");
    EXPECT_EQ(runner.send("sounds"), "ok 1 | effect audio/buy.wav");
    EXPECT_EQ(runner.send("get totalMoney"), "ok 0");
    EXPECT_EQ(listEntry(runner.send("get DecorationPrice"), 37), "0");
    EXPECT_EQ(listEntry(runner.send("get DecorationPrice"), 73), "-1");
    EXPECT_EQ(runner.send("get zhuangShi1"), "ok 2");
    EXPECT_EQ(runner.send("get buttonTouch"), "ok true");

    // 550 coins with none: the shortfall dialog and its video, watched to the end.
    ASSERT_TRUE(ok(runner.send("tap-node color73")));
    EXPECT_EQ(runner.send("frames 2"), "ok frames 2");
    ASSERT_TRUE(ok(runner.send("tap-frame tankuang_gai_2.png")));
    EXPECT_EQ(runner.send("frames 2"), "ok frames 2");
    EXPECT_EQ(runner.send("find coinVideoBlock").rfind("ok 1 ", 0), 0u);
    report(runner, "viewed");
    ASSERT_TRUE(blockGone(runner));
    EXPECT_EQ(runner.send("get totalMoney"), "ok 500");

    // Again; this time the video is clicked, then watched: no coins.
    ASSERT_TRUE(ok(runner.send("tap-node color73")));
    EXPECT_EQ(runner.send("frames 2"), "ok frames 2");
    ASSERT_TRUE(ok(runner.send("tap-frame tankuang_gai_2.png")));
    EXPECT_EQ(runner.send("frames 2"), "ok frames 2");
    EXPECT_EQ(runner.send("find coinVideoBlock").rfind("ok 1 ", 0), 0u);
    report(runner, "clicked");
    ASSERT_TRUE(blockGone(runner));  // the click was heard: a watched report pays nothing now
    report(runner, "viewed");
    EXPECT_EQ(runner.send("wait 1"), "ok wait 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(runner.send("wait 1"), "ok wait 1");
    EXPECT_EQ(runner.send("get totalMoney"), "ok 500");
    // The garage is not blocked: the item is offered again.
    ASSERT_TRUE(ok(runner.send("tap-node color73")));
    EXPECT_EQ(runner.send("frames 2"), "ok frames 2");
    EXPECT_TRUE(ok(runner.send("find-frame tankuang_gai_0.png")));
    EXPECT_EQ(runner.send("missing"), "ok 0");
    EXPECT_EQ(runner.quit(), 0);
}

}  // namespace
