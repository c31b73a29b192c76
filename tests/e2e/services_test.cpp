// A garage round through the real runner from a worn car (cleanliness, body condition and
// fuel all 1, enough coins): the repair at the repair station, a scrub with the finger
// held on the car at the wash bay, the refuel at the pump, then the way out to the level
// selection. The record is read back after each step.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "RunnerProcess.h"

namespace {

// The centre of the front-most visible node showing `frame`, from find-frame's answer
// "ok N | pos=X,Y size=WxH opacity=O | ...".
bool framePosition(RunnerProcess& runner, const std::string& frame, float& x, float& y) {
    const std::string answer = runner.send("find-frame " + frame);
    const size_t at = answer.find("pos=");
    return at != std::string::npos && std::sscanf(answer.c_str() + at, "pos=%f,%f", &x, &y) == 2;
}

TEST(RunnerServices, AWornCarIsRepairedWashedAndFuelledThenLeavesForTheLevelSelection) {
    RunnerProcess runner({"--no-java"});
    ASSERT_TRUE(runner.started());
    for (const char* key : {"numberRepairCar1", "numberClean1", "numberGasolineCar1"})
        ASSERT_EQ(runner.send(std::string("set ") + key + " 1"), std::string("ok set ") + key);
    ASSERT_EQ(runner.send("set totalMoney 500"), "ok set totalMoney");
    ASSERT_TRUE(enterGarageFromShowroom(runner));
    EXPECT_EQ(runner.send("get homePageNum"), "ok 2");
    EXPECT_EQ(runner.send("wait 1").rfind("ok", 0), 0u);
    const std::string experience = runner.send("get totalExperience");

    // Repair: 4 missing units at 10 coins.
    runner.send("sounds");
    EXPECT_EQ(runner.send("tap-frame xiuliji_2_2.png").rfind("ok tap-frame", 0), 0u);
    EXPECT_EQ(runner.send("get buttonTouch"), "ok false");
    EXPECT_EQ(runner.send("get totalMoney"), "ok 460");
    // While the repair holds the gate shut, the right arrow neither clicks nor drives.
    EXPECT_EQ(runner.send("tap 1195 85"), "ok tap 1195.0,85.0");
    EXPECT_EQ(runner.send("sounds"), "ok 0");
    EXPECT_EQ(runner.send("wait 4.2"), "ok wait 4.2");
    EXPECT_EQ(runner.send("get numberRepairCar1"), "ok 5");
    EXPECT_EQ(runner.send("get buttonTouch"), "ok true");
    EXPECT_NE(runner.send("get totalExperience"), experience);
    EXPECT_EQ(runner.send("get homePageNum"), "ok 2");
    // The wrenches drill, the hammer strikes, and the crack goes with a chime.
    const std::string repairSounds = runner.send("sounds");
    EXPECT_NE(repairSounds.find("| effect audio/zuan.wav"), std::string::npos) << repairSounds;
    EXPECT_NE(repairSounds.find("| effect audio/FixCar.wav"), std::string::npos) << repairSounds;
    EXPECT_EQ(repairSounds.find("addCoin"), std::string::npos) << repairSounds;
    EXPECT_EQ(repairSounds.substr(repairSounds.size() - 18), "effect audio/1.wav") << repairSounds;

    // To the wash bay (the gate is open: the arrow clicks as it is pressed) and scrub: press
    // the sponge, move it onto the car, hold until clean.
    EXPECT_EQ(runner.send("tap 1195 85").rfind("ok", 0), 0u);
    EXPECT_EQ(runner.send("sounds"), "ok 1 | effect audio/addCoin.wav");
    EXPECT_EQ(runner.send("wait 1"), "ok wait 1");
    EXPECT_EQ(runner.send("get homePageNum"), "ok 3");
    float sx = 0, sy = 0;
    ASSERT_TRUE(framePosition(runner, "zhuangshi_xiche_2.png", sx, sy));
    // Over 400 frames from the bucket to the middle of the car; the car is clean before the
    // finger lifts.
    const std::string drag = "drag " + std::to_string(int(sx)) + " " + std::to_string(int(sy)) + " 640 300 400";
    EXPECT_EQ(runner.send(drag).rfind("ok", 0), 0u);
    EXPECT_EQ(runner.send("get numberClean1"), "ok 5");
    EXPECT_EQ(runner.send("get totalMoney"), "ok 444");  // four stages of 4 coins

    // To the pump and refuel: 4 missing units at 16 coins.
    EXPECT_EQ(runner.send("tap 1195 85").rfind("ok", 0), 0u);
    EXPECT_EQ(runner.send("wait 1"), "ok wait 1");
    EXPECT_EQ(runner.send("get homePageNum"), "ok 4");
    EXPECT_EQ(runner.send("tap-frame bisai_2_1_2.png").rfind("ok tap-frame", 0), 0u);
    EXPECT_EQ(runner.send("get numberGasolineCar1"), "ok 5");
    EXPECT_EQ(runner.send("get totalMoney"), "ok 380");
    EXPECT_EQ(runner.send("wait 3"), "ok wait 3");
    EXPECT_EQ(runner.send("get buttonTouch"), "ok true");

    // The way out.
    EXPECT_EQ(runner.send("tap 1195 85").rfind("ok", 0), 0u);
    EXPECT_TRUE(waitForScene(runner, "ChooseClose", 50));
    EXPECT_EQ(runner.send("missing"), "ok 0");
}

// With 10 coins and a video loaded, each service's shortfall dialog offers the service for
// the video: granted at once, free and without experience.
TEST(RunnerServices, WithoutCoinsEachServiceIsGrantedForAVideo) {
    RunnerProcess runner({"--ads", "manual"});
    ASSERT_TRUE(runner.started());
    for (const char* key : {"numberRepairCar1", "numberClean1", "numberGasolineCar1"})
        ASSERT_EQ(runner.send(std::string("set ") + key + " 1"), std::string("ok set ") + key);
    ASSERT_EQ(runner.send("set totalMoney 10"), "ok set totalMoney");
    ASSERT_TRUE(enterGarageFromShowroom(runner));
    EXPECT_EQ(runner.send("wait 1").rfind("ok", 0), 0u);
    const std::string experience = runner.send("get totalExperience");

    struct Step {
        const char* station;
        const char* key;
        float wait;  // until the service is done
    };
    const Step steps[] = {{"2", "numberRepairCar1", 4.2f}, {"3", "numberClean1", 0.5f}, {"4", "numberGasolineCar1", 2.8f}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        EXPECT_EQ(runner.send("get homePageNum"), std::string("ok ") + step.station);
        auto askForService = [&] {
            if (std::string(step.station) == "3") {
                float sx = 0, sy = 0;
                ASSERT_TRUE(framePosition(runner, "zhuangshi_xiche_2.png", sx, sy));
                runner.send("tap " + std::to_string(int(sx)) + " " + std::to_string(int(sy)));
            } else {
                runner.send(std::string("tap-frame ") + (step.station[0] == '2' ? "xiuliji_2_2.png" : "bisai_2_1_2.png"));
            }
        };
        askForService();
        if (runner.send("find-frame goumai_4.png") == "ok 0") {
            // The last video was shown: the no-video form asks for the next one; close it
            // and ask again.
            EXPECT_EQ(runner.send("find-frame tankuang_2_10.png").rfind("ok 1", 0), 0u);
            EXPECT_EQ(runner.send("tap-frame goumai_3.png").rfind("ok tap-frame", 0), 0u);
            EXPECT_EQ(runner.send("get buttonTouch"), "ok true");
            askForService();
        }
        EXPECT_EQ(runner.send("find-frame goumai_4.png").rfind("ok 1", 0), 0u) << "the video offer";
        EXPECT_EQ(runner.send("get buttonTouch"), "ok false");
        EXPECT_EQ(runner.send("tap-frame goumai_3.png").rfind("ok tap-frame", 0), 0u);
        EXPECT_EQ(runner.send("find-frame goumai_4.png"), "ok 0");
        runner.send("wait " + std::to_string(step.wait));
        EXPECT_EQ(runner.send(std::string("get ") + step.key), "ok 5");
        EXPECT_EQ(runner.send("get totalMoney"), "ok 10");
        EXPECT_EQ(runner.send("get totalExperience"), experience);
        EXPECT_EQ(runner.send("get buttonTouch"), "ok true");
        runner.send("ads report viewed");  // the video ends; the service did not wait for it
        runner.send("tap 1195 85");
        runner.send("wait 1");
    }
    EXPECT_EQ(runner.send("missing"), "ok 0");
}

}  // namespace
