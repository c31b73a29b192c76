// The real runner, headless, driven through its automation protocol: the loading page
// hands over to the home page, whose bar fills in 30 steps and which leaves the record
// set for the garage; music, background and foreground, and nothing missing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "RunnerProcess.h"

namespace {

// The home page bar's percentage, read from the tree dump; -1 when there is none.
float barPercent(RunnerProcess& runner) {
    if (runner.send("tree").rfind("ok", 0) != 0) return -1;
    for (const auto& line : runner.extraLines()) {
        auto at = line.find("ProgressTimer");
        auto pct = line.find("percent=");
        if (at != std::string::npos && pct != std::string::npos) return std::strtof(line.c_str() + pct + 8, nullptr);
    }
    return -1;
}

int countLines(RunnerProcess& runner, const std::string& needle) {
    runner.send("log 2000");
    int n = 0;
    for (const auto& l : runner.extraLines()) n += l.find(needle) != std::string::npos;
    return n;
}

TEST(RunnerStartup, LoadingHandsOverToTheHomePageWhoseBarFillsInThirtySteps) {
    RunnerProcess runner({"--no-java"});
    ASSERT_TRUE(runner.started());
    EXPECT_EQ(runner.send("scene"), "ok Loading");
    // whatever the store says, the home page leaves station 2 and no home-page cover
    EXPECT_EQ(runner.send("set homePageNum 5"), "ok set homePageNum");
    EXPECT_EQ(runner.send("set heiBian true"), "ok set heiBian");
    ASSERT_TRUE(waitForScene(runner, "HomePage"));

    float last = barPercent(runner);
    EXPECT_GE(last, 0.f);
    EXPECT_LE(last, 4.f);
    int frames = 0;
    while (last < 100.f && frames < 200) {
        runner.send("frames 1");
        ++frames;
        float p = barPercent(runner);
        // The full bar opens the garage in the same frame once the sheets are in.
        if (p < 0 && runner.send("scene") == "ok GameScene") p = 100.f;
        ASSERT_GE(p, last);
        // 4 a step below 80, then 2 a step; never past 100
        if (p <= 80.f) EXPECT_EQ(static_cast<int>(p) % 4, 0) << p;
        else EXPECT_EQ(static_cast<int>(p) % 2, 0) << p;
        EXPECT_LE(p, 100.f);
        last = p;
    }
    EXPECT_EQ(last, 100.f);
    // 30 steps of 0.02 s at 60 frames a second: about 36 frames
    EXPECT_GE(frames, 34);
    EXPECT_LE(frames, 38);

    EXPECT_EQ(runner.send("get homePageNum"), "ok 2");
    EXPECT_EQ(runner.send("get heiBian"), "ok false");
    EXPECT_EQ(runner.send("missing"), "ok 0");
    EXPECT_EQ(runner.quit(), 0);
}

// Headless frames run far faster than the texture loader decodes in real time; each one
// waits for what the loader was asked for, so one long command reaches the showroom on the
// scene time of the launch alone, however fast the frames are.
TEST(RunnerStartup, OneLongWaitReachesTheShowroomOnSceneTimeAlone) {
    RunnerProcess runner({"--no-java"});
    ASSERT_TRUE(runner.started());
    EXPECT_EQ(runner.send("wait 4"), "ok wait 4");
    EXPECT_EQ(runner.send("scene"), "ok StartGame");
    EXPECT_EQ(runner.quit(), 0);
}

// The start-up report bench/startup.py reads: every moment present and in order, also when
// the sheets are in before the bar fills and the home page hands over in that same frame.
TEST(RunnerStartup, StartupReportGivesEveryMomentInOrder) {
    char dir[] = "/tmp/garage-startup-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string command =
        std::string(GARAGE_RUNNER) + " --headless --no-java --startup-report --data-dir " + dir + " 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::map<std::string, double> values;
    char line[256];
    while (std::fgets(line, sizeof line, out)) {
        std::string l(line);
        auto eq = l.find('=');
        if (eq != std::string::npos) values[l.substr(0, eq)] = std::strtod(l.c_str() + eq + 1, nullptr);
    }
    EXPECT_EQ(pclose(out), 0);
    std::filesystem::remove_all(dir);
    const double first = values["first_frame_ns"], full = values["full_bar_ns"], showroom = values["showroom_frame_ns"];
    EXPECT_GT(first, 0);
    EXPECT_GE(full, first);
    EXPECT_GE(showroom, full);
    EXPECT_GT(values["longest_home_frame_ms"], 0);
}

// What the player hears of the music: the home page always starts it, and pauses it at
// once when the switch is off; the background pauses it and the foreground resumes it
// only when the switch is on.
TEST(RunnerStartup, TheMusicSwitchDecidesWhatIsHeardAtLaunchAndAfterTheBackground) {
    struct Case {
        const char* music;
        const char* atLaunch;
        const char* foreground;
    } cases[] = {
        {"true", "ok 2 | music audio/background.wav | music resume", "ok 1 | music resume"},
        {"false", "ok 2 | music audio/background.wav | music pause", "ok 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.music);
        RunnerProcess runner({"--no-java"});
        ASSERT_TRUE(runner.started());
        EXPECT_EQ(runner.send(std::string("set music ") + c.music), "ok set music");
        ASSERT_TRUE(waitForScene(runner, "HomePage"));
        EXPECT_EQ(runner.send("sounds"), c.atLaunch);
        EXPECT_EQ(runner.send("sounds"), "ok 0");  // each is told once
        EXPECT_EQ(runner.send("background"), "ok background");
        EXPECT_EQ(runner.send("sounds"), "ok 1 | music pause");
        EXPECT_EQ(runner.send("foreground"), "ok foreground");
        EXPECT_EQ(runner.send("sounds"), c.foreground);
    }
}

TEST(RunnerStartup, BackgroundAndForegroundPostResumeClipOnce) {
    RunnerProcess runner({"--no-java"});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(waitForScene(runner, "HomePage"));
    EXPECT_EQ(runner.send("background"), "ok background");
    EXPECT_EQ(runner.send("frames 3"), "ok frames 3");
    EXPECT_EQ(runner.send("foreground"), "ok foreground");
    EXPECT_EQ(countLines(runner, "post resumeClip"), 1);
}

TEST(RunnerProtocol, BadCommandsAnswerWithAnErrorAndTheRunnerGoesOn) {
    RunnerProcess runner({"--no-java"});
    ASSERT_TRUE(runner.started());
    EXPECT_EQ(runner.send("fly away").rfind("error", 0), 0u);
    EXPECT_EQ(runner.send("tap 1").rfind("error", 0), 0u);
    EXPECT_EQ(runner.send("set levelNum twelve").rfind("error", 0), 0u);
    EXPECT_EQ(runner.send("tap-node no-such-node").rfind("error", 0), 0u);
    EXPECT_EQ(runner.send("ads report viewed").rfind("error", 0), 0u);  // no Java
    EXPECT_EQ(runner.send("frames 2"), "ok frames 2");
}

TEST(RunnerShell, TheDesktopShellTakesProfilesAndSendsReportsOnRequest) {
    RunnerProcess runner({});
    ASSERT_TRUE(runner.started());
    EXPECT_EQ(runner.send("ads nofill"), "ok ads nofill");
    EXPECT_EQ(runner.send("ads report banner"), "ok ads report banner");
    EXPECT_EQ(runner.send("ads sometimes").rfind("error", 0), 0u);
    EXPECT_EQ(runner.send("frames 5"), "ok frames 5");
    EXPECT_EQ(runner.quit(), 0);
}

}  // namespace
