// The real runner, headless, from a fresh data folder: the launch passes through the garage,
// which creates both decoration ownership lists as the first visit writes them, and ends in
// the showroom, whose way back leads into the garage at its repair station; a return from
// the background rebuilds the car once; the arrows drive the car across the three
// stations, each saved as a screenshot in the build folder; the back key ends the game.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "RunnerProcess.h"

namespace {

std::string repeated(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

TEST(RunnerGarage, AFreshLaunchPassesTheGarageToTheShowroomWithTheFirstVisitsOwnershipLists) {
    // every frame drawn, as a player's screen is, with a look at each station
    auto drawn = RunnerProcess::drawing({"--no-java"});
    RunnerProcess& runner = *drawn;
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(waitForScene(runner, "StartGame"));
    std::string first;
    for (int i = 0; i < 200; ++i) first += (i == 5 || i == 10 || i == 16 || i == 23 || i == 30) ? "0," : "-1,";
    EXPECT_EQ(runner.send("get DecorationPrice"), "ok " + first);
    EXPECT_EQ(runner.send("get DecorationPrice5"), "ok " + repeated("-1,", 100));
    EXPECT_EQ(runner.send("get firstTheGame"), "ok false");
    EXPECT_EQ(runner.send("get firstTheGameOne"), "ok false");
    EXPECT_EQ(runner.send("get homePageNum"), "ok 1");
    EXPECT_EQ(runner.send("get buttonTouch"), "ok true");
    // The showroom's way back, with the garage car on show: the repair station.
    runner.send("wait 0.5");
    EXPECT_EQ(runner.send("tap-frame zuoyoujian_.png").rfind("ok tap-frame", 0), 0u);
    ASSERT_TRUE(waitForScene(runner, "GameScene"));
    EXPECT_EQ(runner.send("get homePageNum"), "ok 2");

    // Back from the background: the car is built again, once, and the station stays.
    EXPECT_EQ(runner.send("background"), "ok background");
    EXPECT_EQ(runner.send("frames 3"), "ok frames 3");
    EXPECT_EQ(runner.send("foreground"), "ok foreground");
    EXPECT_EQ(runner.send("frames 2"), "ok frames 2");
    runner.send("log 2000");
    int rebuilt = 0;
    for (const auto& line : runner.extraLines()) rebuilt += line.find("onClickTest") != std::string::npos;
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(runner.send("get homePageNum"), "ok 2");

    // Across the strip with the right arrow, a screenshot at each station.
    const std::string dir = GARAGE_BINARY_DIR;
    for (int station = 2; station <= 4; ++station) {
        EXPECT_EQ(runner.send("wait 2"), "ok wait 2");
        EXPECT_EQ(runner.send("get homePageNum"), "ok " + std::to_string(station));
        const std::string shot = dir + "/e2e_garage_station_" + std::to_string(station) + ".png";
        EXPECT_EQ(runner.send("screenshot " + shot).rfind("ok", 0), 0u);
        EXPECT_TRUE(fileExists(shot)) << shot;
        if (station < 4) {
            EXPECT_EQ(runner.send("tap 1195 85").rfind("ok", 0), 0u);
        }
    }
    EXPECT_EQ(runner.send("missing"), "ok 0");
    // The back key ends the application.
    EXPECT_EQ(runner.send("key back").rfind("ok", 0), 0u);
}

}  // namespace
