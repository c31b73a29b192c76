// The showroom and the lucky wheel through the real runner: a fresh launch ends up in the
// showroom with car 1 owned; browsing to car 2 finds it locked; level 5 unlocks it; 3000
// coins buy it; the wheel's free spin pays its prize when collected; the clock brings the
// next free spin.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "RunnerProcess.h"

namespace {

/// How many visible nodes show `picture`.
int shown(RunnerProcess& runner, const std::string& picture) {
    const std::string a = runner.send("find-frame " + picture);
    return a.rfind("ok ", 0) == 0 ? std::atoi(a.c_str() + 3) : -1;
}

int number(RunnerProcess& runner, const std::string& key) {
    const std::string a = runner.send("get " + key);
    EXPECT_EQ(a.rfind("ok ", 0), 0u) << key << ": " << a;
    return std::atoi(a.c_str() + 3);
}

TEST(ShowroomEndToEnd, BrowseUnlockBuyAndSpinTheWheel) {
    RunnerProcess runner({"--no-java", "--seed", "5"});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(waitForScene(runner, "StartGame"));
    runner.send("wait 0.5");
    EXPECT_EQ(number(runner, "carNum"), 1);
    EXPECT_EQ(runner.send("get numberBuy1"), "ok 2");
    EXPECT_EQ(shown(runner, "xuanchejiemian_6_3.png"), 1);

    // A tap on the card switches to browsing; a swipe to the left shows the next car.
    EXPECT_EQ(runner.send("tap 640 330"), "ok tap 640.0,330.0");
    runner.send("wait 0.6");
    EXPECT_EQ(runner.send("get leftRight"), "ok true");
    EXPECT_EQ(runner.send("drag 700 330 600 330 5"), "ok drag");
    runner.send("wait 0.8");
    EXPECT_EQ(number(runner, "numberCar"), 2);
    EXPECT_EQ(shown(runner, "xuanchejiemian_6_1.png"), 1);
    EXPECT_EQ(runner.send("find unlockNotice").rfind("ok 0", 0), 0u);

    // Level 5: away to car 3 and back, and car 2 unlocks at once.
    EXPECT_EQ(runner.send("set levelNum 5"), "ok set levelNum");
    runner.send("drag 700 330 600 330 5");
    runner.send("wait 0.8");
    EXPECT_EQ(number(runner, "numberCar"), 3);
    runner.send("drag 600 330 700 330 5");
    runner.send("wait 0.8");
    EXPECT_EQ(number(runner, "numberCar"), 2);
    EXPECT_EQ(runner.send("find unlockNotice").rfind("ok 1", 0), 0u);
    // its panel and its caption are sprites made from frame objects, found by their picture
    EXPECT_EQ(runner.send("find-frame tankuang_1_4.png").rfind("ok 1 | ", 0), 0u);
    EXPECT_EQ(runner.send("find-frame goumai_5_5.png").rfind("ok 1 | ", 0), 0u);
    EXPECT_EQ(number(runner, "numberUnlock2"), 2);
    EXPECT_EQ(runner.send("tap-frame goumai_3.png").rfind("ok tap-frame", 0), 0u);
    runner.send("wait 0.5");
    EXPECT_EQ(shown(runner, "xuanchejiemian_6_2.png"), 1);

    // Exactly the price.
    EXPECT_EQ(runner.send("set totalMoney 3000"), "ok set totalMoney");
    EXPECT_EQ(runner.send("tap 640 330"), "ok tap 640.0,330.0");
    EXPECT_EQ(runner.send("find buyDialog").rfind("ok 1", 0), 0u);
    runner.send("sounds");
    EXPECT_EQ(runner.send("tap-frame goumai_3.png 1").rfind("ok tap-frame", 0), 0u);
    runner.send("wait 0.8");
    const std::string heard = runner.send("sounds");
    EXPECT_NE(heard.find("| effect audio/buy.wav"), std::string::npos) << heard;
    EXPECT_EQ(number(runner, "totalMoney"), 0);
    EXPECT_EQ(number(runner, "numberBuy2"), 2);
    EXPECT_EQ(number(runner, "carNum"), 2);
    EXPECT_EQ(shown(runner, "xuanchejiemian_6_3.png"), 1);

    // Back to normal mode, where the side column shows; open the wheel and spin for free.
    runner.send("tap 640 330");
    runner.send("wait 0.6");
    EXPECT_EQ(runner.send("get leftRight"), "ok false");
    EXPECT_EQ(runner.send("tap-frame anniu_1_3.png").rfind("ok tap-frame", 0), 0u);
    runner.send("wait 0.3");
    EXPECT_EQ(runner.send("find TurnTableLayer").rfind("ok 1", 0), 0u);
    EXPECT_EQ(shown(runner, "mf/zhuanpan_2.png"), 1);
    EXPECT_EQ(runner.send("tap-frame mf/zhuanpan_3.png").rfind("ok tap-frame", 0), 0u);
    runner.send("wait 8");
    const int prize = number(runner, "presentMoney");
    EXPECT_GT(prize, 0);
    EXPECT_EQ(number(runner, "totalMoney"), 0);
    EXPECT_EQ(shown(runner, "mf/zhuanpan_2.png"), 0);
    // The prize stands over the spin button; a tap collects it.
    EXPECT_EQ(runner.send("tap 640 353"), "ok tap 640.0,353.0");
    runner.send("wait 1.5");
    EXPECT_EQ(number(runner, "totalMoney"), prize);
    EXPECT_EQ(number(runner, "presentMoney"), 0);
    EXPECT_EQ(runner.send("get evdLuckyMoney"), "ok false");

    // A day later the free spin is back.
    EXPECT_EQ(runner.send("clock +86401").rfind("ok clock", 0), 0u);
    runner.send("wait 1.2");
    EXPECT_EQ(shown(runner, "mf/zhuanpan_2.png"), 1);
    EXPECT_EQ(runner.send("missing"), "ok 0");
    EXPECT_EQ(runner.quit(), 0);
}

// The wheel's button hides the banner before the wheel opens, and the shell hears of it.
TEST(ShowroomEndToEnd, TheBannerIsHiddenWhenTheWheelOpens) {
    RunnerProcess runner({"--ads", "manual"});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(waitForScene(runner, "StartGame"));
    runner.send("wait 0.5");
    const std::string launch = runner.send("ads calls");
    EXPECT_EQ(launch.find("setBannerVisible"), std::string::npos) << launch;
    EXPECT_EQ(runner.send("tap-frame anniu_1_3.png").rfind("ok tap-frame", 0), 0u);
    runner.send("wait 0.3");
    EXPECT_EQ(runner.send("find TurnTableLayer").rfind("ok 1", 0), 0u);
    EXPECT_EQ(runner.send("ads calls"), "ok 1 | FunctionLibrary.setBannerVisible(false)");
    EXPECT_EQ(runner.quit(), 0);
}

}  // namespace
