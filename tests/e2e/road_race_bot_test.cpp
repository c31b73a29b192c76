// The road race from outside, through the runner's protocol: from the garage to the level
// selection (whose lane-run countdown follows the game's clock), then races driven by a
// small bot that reads the barricades' positions with find-frame and taps to jump them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Bots.h"
#include "RunnerProcess.h"

namespace {

// The opacities of a find-frame answer, in its order.
std::vector<int> opacities(const std::string& answer) {
    std::vector<int> out;
    for (size_t at = answer.find("opacity="); at != std::string::npos; at = answer.find("opacity=", at + 8))
        out.push_back(std::atoi(answer.c_str() + at + 8));
    return out;
}

int number(const std::string& answer) {  // "ok 123" -> 123
    return std::atoi(answer.c_str() + 3);
}

bool treeHas(RunnerProcess& runner, const std::string& text) {
    runner.send("tree");
    for (const auto& line : runner.extraLines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// Launch to the level selection: the garage opens at the repair station; two drives to the
// right reach the pump, and the way out there leads to the level selection.
bool toLevelSelection(RunnerProcess& runner) {
    if (!enterGarageFromShowroom(runner)) return false;
    for (int i = 0; i < 3; ++i) {
        runner.send("tap 1195 85");
        runner.send("wait 1");
    }
    return waitForScene(runner, "ChooseClose", 60);
}

using Outcome = bots::RaceOutcome;

// Drives one race from the level selection (see bots::driveRace).
Outcome race(RunnerProcess& runner, bool jump) {
    if (runner.send("tap-frame saiche_1_7.png").rfind("ok", 0) != 0) return Outcome::Unfinished;
    if (!waitForScene(runner, "RoadRace", 30)) return Outcome::Unfinished;
    return bots::driveRace(runner, jump);
}

// A scripted race: taps at fixed frames, what the road shows written down every 30 frames,
// and the record at the end.
std::vector<std::string> scriptedRace(const char* seed) {
    std::vector<std::string> log;
    RunnerProcess runner({"--no-java", "--seed", seed});
    if (!runner.started() || !toLevelSelection(runner)) return {"no level selection"};
    runner.send("set informationThree1 3");  // three lives: crashes and pickups to compare
    if (runner.send("tap-frame saiche_1_7.png").rfind("ok", 0) != 0 || !waitForScene(runner, "RoadRace", 30))
        return {"no race"};
    for (int frame = 0; frame < 60 * 20; frame += 10) {
        if (frame % 170 == 0) runner.send("tap 640 300");
        runner.send("frames 10");
        if (frame % 30 != 0) continue;
        for (const char* picture : {"jiedao_2_1.png", "jiedao_3_1.png", "jiedao_4_1.png", "jiedao_5_1.png", "tankuang_1_4.png"})
            log.push_back(std::to_string(frame) + " " + picture + " " + runner.send(std::string("find-frame ") + picture));
    }
    for (const char* key : {"totalMoney", "totalExperience", "presentMoney", "presentExperience", "numberRepairCar1",
                            "numberClean1", "numberGasolineCar1"})
        log.push_back(std::string(key) + " " + runner.send(std::string("get ") + key));
    runner.quit();
    return log;
}

}  // namespace

TEST(RoadRaceEndToEnd, TheSameSeedGivesTheSameRace) {
    const std::vector<std::string> a = scriptedRace("21");
    const std::vector<std::string> b = scriptedRace("21");
    ASSERT_GT(a.size(), 60u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, scriptedRace("22"));  // the log does tell seeds apart
}

// The lane run while it waits, with the desktop shell's video reports given by hand: a
// cancelled video grants nothing and no second video starts; in a new level selection a
// watched one credits one play, which the lane run uses up.
TEST(RoadRaceEndToEnd, AVideoForTheLaneRunCreditsOnePlayOnlyWhenWatched) {
    RunnerProcess runner({"--ads", "manual", "--seed", "3"});
    ASSERT_TRUE(runner.started());
    const long long now = std::atoll(runner.send("clock").c_str() + 9);
    ASSERT_EQ(runner.send("set login05Time " + std::to_string(now + 600)).rfind("ok", 0), 0u);
    ASSERT_TRUE(toLevelSelection(runner));
    runner.send("wait 1.1");
    // A video is loaded: the video mark shows in white, the free mark is hidden.
    EXPECT_EQ(opacities(runner.send("find-frame new_saiche_1_6.png")), std::vector<int>{255});

    ASSERT_EQ(runner.send("tap-node playFour").rfind("ok", 0), 0u);
    runner.send("frames 2");
    ASSERT_EQ(runner.send("tap-node One").rfind("ok", 0), 0u);  // blocked while the video runs
    runner.send("frames 2");
    EXPECT_EQ(runner.send("scene"), "ok ChooseClose");
    EXPECT_EQ(runner.send("ads report canceled"), "ok ads report canceled");
    runner.send("wait 1");
    EXPECT_EQ(runner.send("get gameShiPing"), "ok false");
    runner.send("tap-node playFour");  // no second video from this scene
    runner.send("wait 1");
    EXPECT_EQ(runner.send("scene"), "ok ChooseClose");
    EXPECT_EQ(runner.send("get gameShiPing"), "ok false");

    // Back to the garage and in again: a video watched to the end.
    runner.send("key back");
    ASSERT_TRUE(waitForScene(runner, "GameScene", 60));
    runner.send("wait 1");
    runner.send("tap 1195 85");
    ASSERT_TRUE(waitForScene(runner, "ChooseClose", 60));
    runner.send("wait 1.1");
    ASSERT_EQ(runner.send("tap-node playFour").rfind("ok", 0), 0u);
    runner.send("frames 2");
    EXPECT_EQ(runner.send("ads report viewed"), "ok ads report viewed");
    runner.send("wait 1");
    EXPECT_EQ(runner.send("get gameShiPing"), "ok true");
    EXPECT_EQ(runner.send("scene"), "ok ChooseClose");
    ASSERT_EQ(runner.send("tap-node playFour").rfind("ok", 0), 0u);
    EXPECT_TRUE(waitForScene(runner, "GameTwo", 30));
    EXPECT_EQ(runner.send("get gameShiPing"), "ok false");
    EXPECT_EQ(runner.quit(), 0);
}

// The desktop's back keys are the phone's: each leaves the level selection for the garage.
TEST(RoadRaceEndToEnd, EscapeAndBackspaceLeaveTheLevelSelectionAsTheBackKeyDoes) {
    RunnerProcess runner({"--no-java", "--seed", "1"});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(toLevelSelection(runner));
    for (const char* key : {"back", "escape", "backspace"}) {
        SCOPED_TRACE(key);
        runner.send("wait 1.1");
        EXPECT_EQ(runner.send(std::string("key ") + key), std::string("ok key ") + key);
        ASSERT_TRUE(waitForScene(runner, "GameScene", 60));
        runner.send("wait 1");
        runner.send("tap 1195 85");  // the garage opens at the pump: its way out
        ASSERT_TRUE(waitForScene(runner, "ChooseClose", 60));
    }
}

TEST(RoadRaceEndToEnd, TheLaneRunCountdownFollowsTheGameClock) {
    RunnerProcess runner({"--no-java", "--seed", "1"});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(waitForScene(runner, "StartGame"));
    // The game's clock runs with scene time from here; the way through the garage to the
    // level selection takes about 3 s of it, so 7 minutes 8 seconds from now shows as about
    // 7 minutes 5 seconds.
    const std::string clock = runner.send("clock +0");
    ASSERT_EQ(clock.rfind("ok clock ", 0), 0u) << clock;
    const long long now = std::atoll(clock.c_str() + 9);
    ASSERT_EQ(runner.send("set login05Time " + std::to_string(now + 428)).rfind("ok", 0), 0u);
    ASSERT_TRUE(toLevelSelection(runner));
    EXPECT_TRUE(treeHas(runner, "07/0"));  // 07/05 or, a few seconds on, 07/0x
    // The free mark of the lane run is hidden while it waits...
    std::vector<int> free = opacities(runner.send("find-frame saiche_1_4.png"));
    ASSERT_EQ(free.size(), 2u);
    EXPECT_EQ(free[0] + free[1], 255);
    // ...and shows once the clock has passed the time.
    runner.send("clock +430");
    runner.send("wait 1.5");
    free = opacities(runner.send("find-frame saiche_1_4.png"));
    ASSERT_EQ(free.size(), 2u);
    EXPECT_EQ(free[0] + free[1], 510);
    EXPECT_EQ(runner.quit(), 0);
}

// How often `part` stands in `text`.
int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// What the player hears of a race: the countdown's four calls, then the jump sound once
// for each landing, whether the car jumped once or twice before it (a third tap in the air
// is no jump).
TEST(RoadRaceEndToEnd, TheCountdownCallsFourTimesAndEachLandingSoundsOnce) {
    RunnerProcess runner({"--no-java", "--seed", "5"});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(toLevelSelection(runner));
    ASSERT_EQ(runner.send("tap-frame saiche_1_7.png").rfind("ok", 0), 0u);
    ASSERT_TRUE(waitForScene(runner, "RoadRace", 30));
    std::string heard = runner.send("sounds");
    EXPECT_NE(heard.find("music audio/saiche.wav | effect audio/Common_countdown.wav"), std::string::npos) << heard;
    runner.send("wait 4.3");
    EXPECT_EQ(runner.send("sounds"),
              "ok 3 | effect audio/Common_countdown.wav | effect audio/Common_countdown_go.wav | "
              "effect audio/competitionStart.wav");
    runner.send("wait 1");
    runner.send("sounds");
    struct Case {
        int taps;
        int jumps;
    } cases[] = {{1, 1}, {3, 2}, {2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taps);
        for (int i = 0; i < c.taps; ++i) {
            runner.send("tap 640 300");
            runner.send("frames 4");
        }
        EXPECT_EQ(runner.send("get twoJump"), "ok " + std::to_string(c.jumps));
        EXPECT_EQ(count(runner.send("sounds"), "Jump.wav"), 0) << "in the air";
        runner.send("wait 2");
        heard = runner.send("sounds");
        EXPECT_EQ(count(heard, "effect audio/Jump.wav"), 1) << heard;
        EXPECT_EQ(runner.send("get twoJump"), "ok 0");
    }
}

TEST(RoadRaceEndToEnd, ARaceWithOneLifeAndNoTapsIsLostAtTheFirstBarricade) {
    RunnerProcess runner({"--no-java", "--seed", "5"});
    ASSERT_TRUE(runner.started());
    runner.send("set informationThree1 1");
    ASSERT_TRUE(toLevelSelection(runner));
    const int before = number(runner.send("get totalMoney"));
    runner.send("sounds");
    EXPECT_EQ(race(runner, false), Outcome::Lost);
    // the crash, then the results' own sound of a loss
    const std::string heard = runner.send("sounds");
    const size_t crash = heard.find("effect audio/CrashCar.wav"), fail = heard.find("effect audio/fail.wav");
    EXPECT_NE(crash, std::string::npos) << heard;
    EXPECT_NE(fail, std::string::npos) << heard;
    EXPECT_LT(crash, fail) << heard;
    EXPECT_EQ(heard.find("success.wav"), std::string::npos) << heard;
    EXPECT_GT(number(runner.send("find-frame tankuang_2_5_1.png")), 0);  // no life left
    // A loss pays what was picked up, never less than before; the car paid a wash and fuel.
    EXPECT_GE(number(runner.send("get totalMoney")), before);
    EXPECT_EQ(number(runner.send("get numberGasolineCar1")), 4);
    EXPECT_EQ(runner.send("get homePageNum"), "ok 3");
    EXPECT_EQ(runner.quit(), 0);
}

// Races take a minute of drawing each, so the seeds stop at the first win.
TEST(RoadRaceEndToEnd, ABotThatJumpsTheBarricadesWinsAtLeastOneOfThreeSeeds) {
    int wins = 0;
    for (const char* seed : {"11", "12", "13"}) {
        if (wins > 0) break;
        SCOPED_TRACE(seed);
        RunnerProcess runner({"--no-java", "--seed", seed});
        ASSERT_TRUE(runner.started());
        ASSERT_TRUE(toLevelSelection(runner));
        const int money = number(runner.send("get totalMoney"));
        const int experience = number(runner.send("get totalExperience"));
        const Outcome outcome = race(runner, true);
        ASSERT_NE(outcome, Outcome::Unfinished);
        const int present = number(runner.send("get presentMoney"));
        const int presentExperience = number(runner.send("get presentExperience"));
        if (outcome == Outcome::Won) {
            ++wins;
            std::string heard = runner.send("sounds");
            // The bonus for car 1's levels 2, 3 and 1 is 60 coins; the count-up shows it in
            // presentMoney, the balance has it at once.
            runner.send("wait 5");
            heard += runner.send("sounds");
            EXPECT_EQ(count(heard, "effect audio/success.wav"), 1) << heard;  // at the count-up's end
            EXPECT_EQ(count(heard, "fail.wav"), 0) << heard;
            EXPECT_EQ(number(runner.send("get presentMoney")), present + 60);
            EXPECT_EQ(number(runner.send("get totalMoney")), money + present + 60);
        } else {
            EXPECT_EQ(number(runner.send("get totalMoney")), money + present);
        }
        EXPECT_EQ(number(runner.send("get totalExperience")), experience + presentExperience);
        // The results button leads back to the level selection after the interstitial.
        ASSERT_EQ(runner.send("tap-frame goumai_3.png").rfind("ok", 0), 0u);
        EXPECT_TRUE(waitForScene(runner, "ChooseClose", 60));
        EXPECT_EQ(runner.quit(), 0);
    }
    EXPECT_GE(wins, 1);
}
