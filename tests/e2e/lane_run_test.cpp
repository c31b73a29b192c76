// The lane run through the real runner: from the garage's way out to the level selection,
// the second game free on the first visit; a small bot plays it over the protocol by
// swiping towards coins and away from cacti, and its run ends at the clock with more coins
// than a run without input on the same seed; the record holds the pay-out. Back at the
// level selection the second game is no longer free and a watched video (the desktop
// shell's manual ad profile) pays for the next entry, which the run then uses up.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Bots.h"
#include "RunnerProcess.h"

namespace {

using bots::number;

// From the garage at its second station: two drives to the fuel pump and the way out.
void toLevelSelection(RunnerProcess& runner) {
    ASSERT_TRUE(enterGarageFromShowroom(runner));
    runner.send("frames 30");
    for (int i = 0; i < 3; ++i) {
        runner.send("tap 1195 85");
        runner.send("wait 1");
    }
    ASSERT_TRUE(waitForScene(runner, "ChooseClose", 10));
}

// The seconds the run's clock shows (the label in the clock box), -1 if none.
int clockShown(RunnerProcess& runner) {
    if (runner.send("tree").rfind("ok ", 0) != 0) return -1;
    const auto& lines = runner.extraLines();
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].find("res=\"dd_1_1.png\"") != std::string::npos) {
            auto t = lines[i + 1].find("text=\"");
            return t == std::string::npos ? -1 : std::atoi(lines[i + 1].c_str() + t + 6);
        }
    return -1;
}

bool resultsShown(RunnerProcess& runner) { return bots::laneRunResultsShown(runner); }

// The height of the car in the field (its holder, the node of scale 0.25 at z 10), -1 if none.
float carHeight(RunnerProcess& runner) {
    if (runner.send("tree").rfind("ok ", 0) != 0) return -1;
    for (const auto& line : runner.extraLines()) {
        if (line.find(" z=10 scale=(0.25,0.25)") == std::string::npos) continue;
        float x = 0, y = 0;
        const auto at = line.find("pos=(");
        if (at != std::string::npos && std::sscanf(line.c_str() + at, "pos=(%f,%f)", &x, &y) == 2) return y;
    }
    return -1;
}

TEST(LaneRunEndToEnd, ABotBeatsNoInputAtTheClockAndAVideoPaysForTheNextEntry) {
    // A run without input on the same seed.
    int idleCoins = 0;
    {
        RunnerProcess idle({"--seed", "11", "--ads", "manual"});
        ASSERT_TRUE(idle.started());
        toLevelSelection(idle);
        const int before = number(idle.send("get totalMoney"));
        idle.send("tap-node Four");
        ASSERT_TRUE(waitForScene(idle, "GameTwo", 10));
        for (int i = 0; i < 40 && !resultsShown(idle); ++i) idle.send("wait 1");
        ASSERT_TRUE(resultsShown(idle));
        idleCoins = number(idle.send("get totalMoney")) - before;
        EXPECT_EQ(idle.quit(), 0);
    }

    RunnerProcess runner({"--seed", "11", "--ads", "manual"});
    ASSERT_TRUE(runner.started());
    toLevelSelection(runner);
    EXPECT_EQ(runner.send("get login05Time"), "ok 0") << "the first lane run is free";
    const int before = number(runner.send("get totalMoney"));
    const int experience = number(runner.send("get totalExperience"));
    runner.send("tap-node Four");
    ASSERT_TRUE(waitForScene(runner, "GameTwo", 10));
    runner.send("wait 4.2");  // the countdown
    bots::playLaneRun(runner);
    ASSERT_TRUE(resultsShown(runner));
    EXPECT_EQ(clockShown(runner), 0) << "the bot's run ends at the clock";
    const int won = number(runner.send("get totalMoney")) - before;
    RecordProperty("idle_coins", idleCoins);
    RecordProperty("bot_coins", won);
    EXPECT_GT(won, idleCoins) << "the bot collects more coins than a run without input";
    EXPECT_EQ(won % 10, 0);
    EXPECT_GE(number(runner.send("get totalExperience")), experience);
    EXPECT_EQ(runner.send("get numberGasolineCar1"), "ok 4") << "one unit of fuel per run";

    // The results' button, the interstitial (closed by the shell), the level selection.
    EXPECT_EQ(runner.send("tap-frame goumai_3.png").rfind("ok tap-frame", 0), 0u);
    runner.send("frames 10");
    runner.send("ads report closed");
    ASSERT_TRUE(waitForScene(runner, "ChooseClose", 400));

    // Not free again for half an hour: a watched video pays for one entry.
    EXPECT_NE(runner.send("get login05Time"), "ok 0");
    runner.send("tap-node Four");
    runner.send("frames 10");
    EXPECT_EQ(runner.send("scene"), "ok ChooseClose") << "no free entry";
    runner.send("ads report viewed");
    runner.send("wait 1");
    EXPECT_EQ(runner.send("get gameShiPing"), "ok true");
    runner.send("tap-node Four");
    ASSERT_TRUE(waitForScene(runner, "GameTwo", 10));
    EXPECT_EQ(runner.send("get gameShiPing"), "ok false") << "the paid entry is used up when the run starts";
    EXPECT_EQ(runner.send("missing"), "ok 0");
    EXPECT_EQ(runner.quit(), 0);
}

}  // namespace

namespace {

// Two fingers: one swipes up a lane and stays on the field, the other taps the down button
// meanwhile. The swipe changes one lane and no more, the button another (with its click
// sound, as the gate is open), and the swipe's finger, moved on, changes nothing.
TEST(LaneRunEndToEnd, ALaneButtonWorksWhileAnotherFingerSwipes) {
    RunnerProcess runner({"--seed", "11", "--no-java"});
    ASSERT_TRUE(runner.started());
    toLevelSelection(runner);
    runner.send("tap-node Four");
    ASSERT_TRUE(waitForScene(runner, "GameTwo", 10));
    runner.send("wait 4.3");  // the countdown
    const float lane2 = carHeight(runner);
    ASSERT_GT(lane2, 0);
    runner.send("sounds");
    EXPECT_EQ(runner.send("press 0 640 300"), "ok press 0 640.0,300.0");
    runner.send("frames 1");
    EXPECT_EQ(runner.send("move 640 420"), "ok move 640.0,420.0");  // finger 0, named or not
    runner.send("frames 10");
    EXPECT_FLOAT_EQ(carHeight(runner), lane2 + 128) << "the swipe: up one lane";
    // the down button, at 1152,180, with the second finger
    EXPECT_EQ(runner.send("press 1 1152 180"), "ok press 1 1152.0,180.0");
    runner.send("frames 2");
    EXPECT_EQ(runner.send("release 1 1152 180"), "ok release 1 1152.0,180.0");
    runner.send("frames 10");
    EXPECT_FLOAT_EQ(carHeight(runner), lane2) << "the button: down one lane";
    EXPECT_EQ(runner.send("sounds"), "ok 1 | effect audio/addCoin.wav");
    runner.send("move 0 640 600");
    runner.send("frames 10");
    EXPECT_FLOAT_EQ(carHeight(runner), lane2) << "the swipe's finger has changed its lane";
    runner.send("release 0 640 600");
    runner.send("frames 2");
    // a new touch may swipe again
    runner.send("drag 640 300 640 420 5");
    runner.send("frames 10");
    EXPECT_FLOAT_EQ(carHeight(runner), lane2 + 128);
}

// Where every object of the lane run stands 5 s after it was opened, on the runner's seed.
std::string fieldAfterFiveSeconds(const std::string& seed) {
    RunnerProcess runner({"--seed", seed, "--no-java"});
    if (!runner.started()) return "";
    toLevelSelection(runner);
    runner.send("tap-node Four");
    if (!waitForScene(runner, "GameTwo", 10)) return "";
    runner.send("wait 5");
    std::string field;
    // every object, the ones still off the screen to the right too
    for (int tag = 1; tag <= 5; ++tag) field += runner.send("find changjingsi_6_" + std::to_string(tag) + ".png") + "\n";
    runner.quit();
    return field;
}

TEST(LaneRunEndToEnd, TheRunnersSeedLaysOutTheSameField) {
    const std::string first = fieldAfterFiveSeconds("11");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(fieldAfterFiveSeconds("11"), first);
    EXPECT_NE(fieldAfterFiveSeconds("12"), first);
}

}  // namespace
