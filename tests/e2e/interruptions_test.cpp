// What a phone does to a game in the middle of something, through the real runner: a move
// to the background and back in the middle of a repair or a change of car, and a rewarded
// video that never reports. After each the scene takes input again: the input gate opens,
// the arrows drive, the showroom's card and the wheel's buttons respond.
#include <gtest/gtest.h>

#include <string>

#include "RunnerProcess.h"

namespace {

bool ok(const std::string& answer) { return answer.rfind("ok", 0) == 0; }

// The number of nodes `find` or `find-frame` counted ("ok N ..."), -1 on an error.
int count(const std::string& answer) { return ok(answer) ? std::atoi(answer.c_str() + 3) : -1; }

void backgroundAndBack(RunnerProcess& runner) {
    ASSERT_EQ(runner.send("background"), "ok background");
    ASSERT_EQ(runner.send("frames 3"), "ok frames 3");
    ASSERT_EQ(runner.send("foreground"), "ok foreground");
}

// The repair, paid or granted for a video, with the app sent away one second in: it still
// ends (the car is mended), the gate opens and the right arrow drives to the wash bay.
TEST(Interruptions, ARepairInterruptedByTheBackgroundEndsAndTheGarageTakesInputAgain) {
    struct Case {
        const char* name;
        const char* coins;  // 10 coins cannot pay a repair of 4 units: the video offer
    };
    for (const Case& c : {Case{"paid", "500"}, Case{"for a video", "10"}}) {
        SCOPED_TRACE(c.name);
        RunnerProcess runner({"--ads", "manual", "--size", "320x180"});
        ASSERT_TRUE(runner.started());
        ASSERT_TRUE(ok(runner.send("set numberRepairCar1 1")));
        ASSERT_TRUE(ok(runner.send(std::string("set totalMoney ") + c.coins)));
        ASSERT_TRUE(enterGarageFromShowroom(runner));
        runner.send("wait 1");
        ASSERT_TRUE(ok(runner.send("tap-frame xiuliji_2_2.png")));
        if (std::string(c.coins) == "10") {
            ASSERT_EQ(count(runner.send("find-frame goumai_4.png")), 1) << "the video offer";
            ASSERT_TRUE(ok(runner.send("tap-frame goumai_3.png")));
        }
        EXPECT_EQ(runner.send("get buttonTouch"), "ok false");
        runner.send("wait 1");
        backgroundAndBack(runner);
        runner.send("wait 4");
        EXPECT_EQ(runner.send("get numberRepairCar1"), "ok 5");
        EXPECT_EQ(runner.send("get buttonTouch"), "ok true");
        ASSERT_TRUE(ok(runner.send("tap 1195 85")));
        runner.send("wait 1");
        EXPECT_EQ(runner.send("get homePageNum"), "ok 3") << "the arrow drives again";
        EXPECT_EQ(runner.quit(), 0);
    }
}

// The tree line of the first node named `name` ("" when there is none).
std::string treeLine(RunnerProcess& runner, const std::string& name) {
    if (!ok(runner.send("tree"))) return "";
    for (const std::string& line : runner.extraLines())
        if (line.find("name=\"" + name + "\"") != std::string::npos) return line.substr(line.find_first_not_of(' '));
    return "";
}

// The showroom's car drawing after a return from the background: the same node line (size,
// place in the card's window, scale) as when the showroom was built.
TEST(Interruptions, TheShowroomsCarComesBackFromTheBackgroundAsItWasBuilt) {
    RunnerProcess runner({"--no-java", "--size", "320x180"});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(waitForScene(runner, "StartGame"));
    runner.send("wait 0.5");
    const std::string built = treeLine(runner, "carDrawing");
    ASSERT_NE(built.find("scale=(0.8,0.8)"), std::string::npos) << built;
    backgroundAndBack(runner);
    runner.send("frames 2");
    EXPECT_EQ(treeLine(runner, "carDrawing"), built);
    EXPECT_EQ(runner.quit(), 0);
}

// A change of car in the showroom slides the car away and then builds the showroom anew;
// sent to the background and back in the slide's first frame, the new showroom still comes.
TEST(Interruptions, AChangeOfCarInterruptedByTheBackgroundStillBringsTheNextCar) {
    RunnerProcess runner({"--no-java", "--size", "320x180"});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(waitForScene(runner, "StartGame"));
    runner.send("wait 0.5");
    ASSERT_TRUE(ok(runner.send("tap 640 330")));  // browsing
    runner.send("wait 0.6");
    ASSERT_EQ(runner.send("get leftRight"), "ok true");
    ASSERT_TRUE(ok(runner.send("drag 700 330 600 330 5")));  // to the next car
    backgroundAndBack(runner);
    runner.send("wait 1");
    EXPECT_EQ(runner.send("get numberCar"), "ok 2");
    EXPECT_EQ(count(runner.send("find-frame xuanchejiemian_6_1.png")), 1) << "car 2's locked card";
    // And the new showroom takes input: back to car 1.
    ASSERT_TRUE(ok(runner.send("drag 600 330 700 330 5")));
    runner.send("wait 1");
    EXPECT_EQ(runner.send("get numberCar"), "ok 1");
    EXPECT_EQ(runner.quit(), 0);
}

// With the shell's manual profile a shown video reports nothing until told. The wheel's
// video spin and the showroom's free coins block their scene while the video runs; ten
// seconds without a report lift the block.
TEST(Interruptions, AVideoThatNeverReportsLeavesTheWheelAndTheShowroomUsable) {
    {
        SCOPED_TRACE("the wheel's video spin");
        RunnerProcess runner({"--ads", "manual", "--size", "320x180"});
        ASSERT_TRUE(runner.started());
        ASSERT_TRUE(waitForScene(runner, "StartGame"));
        ASSERT_TRUE(openWheel(runner, true));
        ASSERT_EQ(count(runner.send("find-frame mf/zhuanpan_1.png")), 1) << "the video spin is offered";
        ASSERT_TRUE(ok(runner.send("tap-frame mf/zhuanpan_3.png")));  // the video starts
        runner.send("wait 1");
        ASSERT_TRUE(ok(runner.send("tap-frame mf/zhuanpan_6.png")));
        runner.send("wait 0.5");
        ASSERT_EQ(count(runner.send("find TurnTableLayer")), 1) << "blocked while the video runs";
        runner.send("wait 10");
        ASSERT_TRUE(ok(runner.send("tap-frame mf/zhuanpan_6.png")));
        runner.send("wait 0.5");
        EXPECT_EQ(count(runner.send("find TurnTableLayer")), 0) << "the close button works again";
        EXPECT_EQ(runner.send("get choujiaShiPing"), "ok false") << "no report, no spin";
        EXPECT_EQ(runner.quit(), 0);
    }
    {
        SCOPED_TRACE("the showroom's free coins");
        RunnerProcess runner({"--ads", "manual", "--size", "320x180"});
        ASSERT_TRUE(runner.started());
        ASSERT_TRUE(waitForScene(runner, "StartGame"));
        runner.send("wait 0.5");
        ASSERT_TRUE(ok(runner.send("tap-frame tubiao_gai_1.png")));
        runner.send("wait 1");
        ASSERT_TRUE(ok(runner.send("tap 640 330")));
        runner.send("wait 0.6");
        ASSERT_EQ(runner.send("get leftRight"), "ok false") << "blocked while the video runs";
        runner.send("wait 10");
        ASSERT_TRUE(ok(runner.send("tap 640 330")));
        runner.send("wait 0.6");
        EXPECT_EQ(runner.send("get leftRight"), "ok true") << "the card responds again";
        EXPECT_EQ(runner.send("get totalMoney"), "ok 200") << "no report, no coins";
        EXPECT_EQ(runner.quit(), 0);
    }
}

}  // namespace
