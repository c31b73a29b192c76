// The GL context lost for real in the runner: in every scene a screenshot before and after
// "context lose" at the same scene time are the same picture, the frame after a return from
// a "background" that lost the context (--lose-context) draws the scene, and the monkey
// loses the context a hundred times with every invariant holding (under the sanitizers in
// their build).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "Bots.h"
#include "RunnerProcess.h"

namespace {

bool ok(const std::string& answer) { return answer.rfind("ok", 0) == 0; }

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A screenshot, "context lose", a screenshot: the two files are the same PNG, so the same
// pixels (one encoder, the same rows). Prints the loss's figures for the scene (under the
// tests, where Mesa's shader cache is off, they include the driver compiling its shaders
// again for the new context).
void samePictureAcrossALoss(RunnerProcess& runner, const std::string& dir, const std::string& scene) {
    SCOPED_TRACE(scene);
    std::string name = scene;
    for (char& c : name) c = c == ' ' ? '-' : c;
    const std::string before = dir + name + "-before.png", after = dir + name + "-after.png";
    ASSERT_TRUE(ok(runner.send("screenshot " + before)));
    const std::string loss = runner.send("context lose");
    ASSERT_EQ(loss.rfind("ok context lose ms=", 0), 0u) << loss;
    ASSERT_TRUE(ok(runner.send("screenshot " + after)));
    const std::string a = fileBytes(before), b = fileBytes(after);
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "the pictures differ; kept in " << before << " and " << after;
    EXPECT_EQ(loss.find(" textures=0 "), std::string::npos) << loss;
    std::printf("context lose in the %-22s %s\n", scene.c_str(), loss.c_str() + 16);
    if (a == b) {
        std::remove(before.c_str());
        std::remove(after.c_str());
    }
}

bool waitScene(RunnerProcess& runner, const std::string& name) { return waitForScene(runner, name, 400); }

// One runner through every scene, at half size: the showroom, the wheel, the garage at each
// station with its catalog, a purchase dialog, the level selection, the road race and its
// results, the lane run. Pictures that differ are kept for a look (in <build>/context-loss-shots).
TEST(ContextLossEndToEnd, EveryScenePicturesTheSameAfterALossAtTheSameSceneTime) {
    const std::string dir = std::string(GARAGE_BINARY_DIR) + "/context-loss-shots/";
    std::filesystem::create_directories(dir);
    RunnerProcess runner({"--no-java", "--seed", "5", "--lang", "en_US", "--size", "640x360"});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(ok(runner.send("set informationThree1 1")));  // one life: the race is lost at a barricade
    ASSERT_TRUE(waitScene(runner, "StartGame"));
    runner.send("wait 0.5");
    samePictureAcrossALoss(runner, dir, "showroom");

    ASSERT_TRUE(ok(runner.send("tap-frame anniu_1_3.png")));  // the wheel
    runner.send("wait 0.3");
    ASSERT_EQ(runner.send("find TurnTableLayer").rfind("ok 1", 0), 0u);
    samePictureAcrossALoss(runner, dir, "wheel");
    ASSERT_TRUE(ok(runner.send("tap-frame mf/zhuanpan_6.png")));  // closed
    runner.send("wait 1");

    ASSERT_TRUE(ok(runner.send("tap-frame zuoyoujian_.png")));
    ASSERT_TRUE(waitScene(runner, "GameScene"));
    runner.send("wait 1");
    ASSERT_EQ(runner.send("get homePageNum"), "ok 2");
    samePictureAcrossALoss(runner, dir, "garage repair station");
    for (int station = 3; station <= 4; ++station) {
        runner.send("tap 1195 85");  // on to the next station
        runner.send("wait 2");
        ASSERT_EQ(runner.send("get homePageNum"), "ok " + std::to_string(station));
        samePictureAcrossALoss(runner, dir, station == 3 ? "garage wash bay" : "garage fuel pump");
        if (station != 3) continue;
        // The catalog's paint: its purchase dialog, then bought (the car is painted anew).
        ASSERT_TRUE(ok(runner.send("tap-frame decoration11.png")));
        runner.send("frames 2");
        samePictureAcrossALoss(runner, dir, "purchase dialog");
        ASSERT_TRUE(ok(runner.send("tap-frame goumai_3.png")));
        runner.send("wait 0.5");
    }

    runner.send("tap 1195 85");
    ASSERT_TRUE(waitScene(runner, "ChooseClose"));
    runner.send("wait 1.1");
    samePictureAcrossALoss(runner, dir, "level selection");

    ASSERT_TRUE(ok(runner.send("tap-frame saiche_1_7.png")));
    ASSERT_TRUE(waitScene(runner, "RoadRace"));
    runner.send("wait 5");
    samePictureAcrossALoss(runner, dir, "road race");
    ASSERT_EQ(bots::driveRace(runner, false), bots::RaceOutcome::Lost);
    runner.send("wait 1");
    samePictureAcrossALoss(runner, dir, "race results");

    ASSERT_TRUE(ok(runner.send("tap-frame goumai_3.png")));
    ASSERT_TRUE(waitScene(runner, "ChooseClose"));
    runner.send("wait 1.1");
    ASSERT_TRUE(ok(runner.send("tap-frame saiche_2_5_1.png")));
    ASSERT_TRUE(waitScene(runner, "GameTwo"));
    runner.send("wait 5");
    samePictureAcrossALoss(runner, dir, "lane run");
    EXPECT_EQ(runner.send("missing"), "ok 0");
    EXPECT_EQ(runner.quit(), 0);
}

// With --lose-context the context goes on every "background", as on a phone that needs the
// memory: the first frame after "foreground" makes the objects again and draws what a loss
// drawn at once shows at that scene time, each time, and the game goes on.
TEST(ContextLossEndToEnd, EveryBackgroundLosesTheContextAndTheFrameAfterTheReturnDrawsTheScene) {
    const std::string dir = std::string(GARAGE_BINARY_DIR) + "/context-loss-shots/";
    std::filesystem::create_directories(dir);
    RunnerProcess runner({"--no-java", "--lose-context", "--size", "320x180"});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(waitScene(runner, "StartGame"));
    runner.send("wait 0.5");
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(runner.send("background"), "ok background");
        ASSERT_EQ(runner.send("foreground"), "ok foreground");  // with the frame after it
        samePictureAcrossALoss(runner, dir, "showroom after a return " + std::to_string(i + 1));
    }
    runner.send("log 400");
    int made = 0;
    for (const std::string& line : runner.extraLines()) made += line.find("GL context new") != std::string::npos;
    EXPECT_EQ(made, 6) << "three returns and three losses drawn at once";
    ASSERT_TRUE(ok(runner.send("tap-frame zuoyoujian_.png")));
    EXPECT_TRUE(waitScene(runner, "GameScene"));
    EXPECT_EQ(runner.send("missing"), "ok 0");
    EXPECT_EQ(runner.quit(), 0);
}

// The monkey with --lose-context: its events include "context lose" and every "background"
// loses the context too; a hundred losses and more, every invariant holding. In the
// sanitizer build this is the run under AddressSanitizer and UndefinedBehaviorSanitizer.
TEST(ContextLossEndToEnd, AMonkeyLosesTheContextAHundredTimesAndEveryInvariantHolds) {
    const std::string data = std::string(GARAGE_BINARY_DIR) + "/context-loss-monkey";
    std::filesystem::remove_all(data);
    auto runner = RunnerProcess::plain({"--no-java", "--data-dir", data, "--monkey", "500", "--seed", "3", "--lose-context"});
    ASSERT_TRUE(runner->started());
    EXPECT_EQ(runner->waitExit(540), 0) << runner->errors();
    const std::string errors = runner->errors();
    const size_t at = errors.find(" context losses;");
    ASSERT_NE(at, std::string::npos) << errors;
    const size_t start = errors.rfind("; ", at) + 2;
    EXPECT_GE(std::atoi(errors.c_str() + start), 100) << errors.substr(start, at - start);
    EXPECT_NE(errors.find("monkey: 500 events, seed 3: every invariant held"), std::string::npos) << errors;
    std::filesystem::remove_all(data);
}

}  // namespace
