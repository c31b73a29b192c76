// The protocol's commands for tests from outside: pictures tapped by name (and what hides
// them), the tree, the game's wall clock, the defaults the game reads and keys removed,
// frame statistics and frames without drawing, long commands in constant memory, the
// desktop shell's manual ad profile and the calls the game makes to the shell.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "RunnerProcess.h"
#include "support/Sanitizers.h"

namespace {

// The number after `key=` in an answer; -1 when it has none.
double field(const std::string& answer, const std::string& key) {
    auto at = answer.find(" " + key + "=");
    return at == std::string::npos ? -1 : std::strtod(answer.c_str() + at + key.size() + 2, nullptr);
}

int countLog(RunnerProcess& runner, const std::string& needle) {
    runner.send("log 2000");
    int n = 0;
    for (const auto& l : runner.extraLines()) n += l.find(needle) != std::string::npos;
    return n;
}

TEST(RunnerPictures, TapFrameAndFindFrameFindTheNodesShowingAPicture) {
    RunnerProcess runner({"--no-java"});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(waitForScene(runner, "HomePage"));
    // the title picture, centred at (640, 576)
    EXPECT_EQ(runner.send("find-frame shouye_1.png"), "ok 1 | pos=640.0,576.0 size=760x240 opacity=255");
    EXPECT_EQ(runner.send("tap-frame shouye_1.png"), "ok tap-frame 640.0,576.0");
    EXPECT_EQ(runner.send("tap-frame shouye_1.png 1"), "ok tap-frame 640.0,576.0");
    EXPECT_EQ(runner.send("find-frame nothing-shows-this.png"), "ok 0");
}

TEST(RunnerTree, LinesShowLabelTextAndProgress) {
    RunnerProcess runner({"--no-java"});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(waitForScene(runner, "HomePage"));
    ASSERT_EQ(runner.send("tree").rfind("ok ", 0), 0u);
    bool label = false, progress = false;
    for (const auto& l : runner.extraLines()) {
        label |= l.find("Label") != std::string::npos && l.find(" text=\"") != std::string::npos;
        progress |= l.find("ProgressTimer") != std::string::npos && l.find(" percent=") != std::string::npos;
        // a fresh node's values are left out
        EXPECT_EQ(l.find(" opacity=255"), std::string::npos) << l;
        EXPECT_EQ(l.find(" scale=(1,1)"), std::string::npos) << l;
    }
    EXPECT_TRUE(label);
    EXPECT_TRUE(progress);
}

TEST(RunnerClock, MovesTheGameWallClockWhichThenRunsWithSceneTime) {
    RunnerProcess runner({"--no-java"});
    ASSERT_TRUE(runner.started());
    EXPECT_EQ(runner.send("clock set 1700000000"), "ok clock 1700000000");
    EXPECT_EQ(runner.send("frames 30"), "ok frames 30");  // half a second
    EXPECT_EQ(runner.send("clock"), "ok clock 1700000000");
    EXPECT_EQ(runner.send("wait 2"), "ok wait 2");
    EXPECT_EQ(runner.send("clock"), "ok clock 1700000002");
    EXPECT_EQ(runner.send("clock +86400"), "ok clock 1700086402");
    EXPECT_EQ(runner.send("clock -2"), "ok clock 1700086400");
    EXPECT_EQ(runner.send("frames 30"), "ok frames 30");  // the half second already run counts
    EXPECT_EQ(runner.send("clock"), "ok clock 1700086401");
    // a never-written allowance reads 0 (available) whatever the clock says
    EXPECT_EQ(runner.send("get login24Time"), "ok 0");
}

TEST(RunnerStore, GetAnswersTheDefaultTheGameReadsForAKeyNeverWritten) {
    RunnerProcess runner({"--no-java"});
    ASSERT_TRUE(runner.started());
    const std::pair<const char*, const char*> cases[] = {
        {"totalMoney", "ok 200"},       {"levelNum", "ok 1"},        {"musicEff", "ok true"},
        {"upgrade", "ok false"},        {"numberCar", "ok 1"},       {"zhuangShi4", "ok 0"},
        {"zhuangShi2", "ok 1"},         {"informationOne3", "ok 3"}, {"informationTwo4", "ok 5"},
        {"numberClean2", "ok 5"},       {"huaWen1", "ok 0"},         {"vedioPlayTime", "ok 0"},
        {"EnableShake", "ok false"},
    };
    for (const auto& [key, answer] : cases) EXPECT_EQ(runner.send(std::string("get ") + key), answer) << key;
    EXPECT_EQ(runner.send("get noSuchKey"), "error no value for noSuchKey");
    EXPECT_EQ(runner.send("set zhuangShi4 3"), "ok set zhuangShi4");
    EXPECT_EQ(runner.send("get zhuangShi4"), "ok 3");
}

TEST(RunnerStats, CountsFramesAndTheirTimesSinceTheLastReset) {
    auto drawn = RunnerProcess::drawing({"--no-java"});
    RunnerProcess& runner = *drawn;
    ASSERT_TRUE(runner.started());
    // The showroom, whose frames have work to do: the loading page's can take less than
    // the microsecond the figures show.
    ASSERT_TRUE(waitForScene(runner, "StartGame"));
    EXPECT_EQ(runner.send("frames 5"), "ok frames 5");
    EXPECT_EQ(runner.send("stats reset"), "ok stats reset");
    EXPECT_EQ(runner.send("frames 40"), "ok frames 40");
    std::string a = runner.send("stats");
    ASSERT_EQ(a.rfind("ok frames=40 ", 0), 0u) << a;
    for (const char* part : {"wall", "logic", "draw"}) {
        const double longest = field(a, std::string(part) + "_max");
        const double p99 = field(a, std::string(part) + "_p99");
        EXPECT_GT(longest, 0) << a;
        EXPECT_GT(p99, 0) << a;
        EXPECT_LE(p99, longest) << a;
    }
    EXPECT_LE(field(a, "logic_max"), field(a, "wall_max") + 0.001) << a;
    EXPECT_EQ(field(a, "draw_skipped"), 0) << a;
    // frames in the background draw nothing and are not counted
    EXPECT_EQ(runner.send("background"), "ok background");
    EXPECT_EQ(runner.send("stats reset"), "ok stats reset");
    EXPECT_EQ(runner.send("frames 10"), "ok frames 10");
    EXPECT_EQ(runner.send("stats").rfind("ok frames=0 ", 0), 0u);
}

TEST(RunnerLongCommands, RunFrameByFrameInConstantMemoryAndWaitAlsoInTheBackground) {
    RunnerProcess runner({"--no-java"});
    ASSERT_TRUE(runner.started());
    // Every launch ends up in the showroom once every sheet is in.
    ASSERT_TRUE(waitForScene(runner, "StartGame"));
    // In the background a frame does nothing, so the largest commands run quickly; what
    // they cost is the commands' own bookkeeping.
    EXPECT_EQ(runner.send("background"), "ok background");
    EXPECT_EQ(runner.send("frames 1000"), "ok frames 1000");
    const long before = runner.residentKiB();
    ASSERT_GT(before, 0);
    // The largest counts allowed; a sanitizer build runs each frame many times slower, so
    // there the commands are smaller (their memory is not measured there anyway).
    const std::string frames = testing_support::kResidentMemoryIsMeaningful ? "1000000" : "20000";
    const std::string seconds = testing_support::kResidentMemoryIsMeaningful ? "16000" : "300";
    EXPECT_EQ(runner.send("frames " + frames), "ok frames " + frames);
    EXPECT_EQ(runner.send("drag 10 10 1000 700 " + frames), "ok drag");
    // scene time stands still in the background; the wait counts the frames' time
    EXPECT_EQ(runner.send("wait " + seconds), "ok wait " + seconds);
    if (testing_support::kResidentMemoryIsMeaningful) {
        EXPECT_LT(runner.residentKiB() - before, 8 * 1024);
    }
    EXPECT_EQ(runner.send("foreground"), "ok foreground");
    EXPECT_EQ(runner.send("scene"), "ok StartGame");
    EXPECT_EQ(runner.quit(), 0);
}

TEST(RunnerShell, TheManualProfileReportsOnlyWhenTold) {
    RunnerProcess runner({"--ads", "manual"});
    ASSERT_TRUE(runner.started());
    // The fill profile would show a banner about a second after launch.
    for (int i = 0; i < 15; ++i) {
        runner.send("frames 10");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(countLog(runner, "post BannerShow2"), 0);
    EXPECT_EQ(runner.send("ads report banner"), "ok ads report banner");
    EXPECT_EQ(runner.send("ads report loaded"), "ok ads report loaded");
    bool shown = false;
    for (int i = 0; i < 200 && !shown; ++i) {
        runner.send("frames 6");
        shown = countLog(runner, "post BannerShow2") == 1;
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(runner.send("ads fill"), "ok ads fill");
    EXPECT_EQ(runner.send("ads manual"), "ok ads manual");
    EXPECT_EQ(runner.quit(), 0);
}

}  // namespace

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The garage's wash bay with the catalog's first tab open: its list of paints is a scroll
// view that shows about four of its ten items; the lists of the other tabs are parked off
// the screen.
void openPaintList(RunnerProcess& runner) {
    ASSERT_TRUE(enterGarageFromShowroom(runner));
    runner.send("wait 1");
    runner.send("tap 1195 85");
    runner.send("wait 2");
    ASSERT_EQ(runner.send("tap-frame zhuangshi_anniu_1_1.png").rfind("ok", 0), 0u);
    runner.send("frames 2");
}

TEST(RunnerPictures, WhatAScrollViewClipsOrTheScreenLeavesOutIsNeitherFoundByItsPictureNorTapped) {
    RunnerProcess runner({"--no-java"});
    ASSERT_TRUE(runner.started());
    openPaintList(runner);
    // The list's last item lies below the list's window, its centre below the screen.
    const std::string last = runner.send("find color63");
    EXPECT_TRUE(has(last, "ok 1 | ") && has(last, " visible=1 hidden=clipped ")) << last;
    EXPECT_EQ(runner.send("find-frame decoration63.png"), "ok 0");
    EXPECT_EQ(runner.send("tap-node color63"), "error the node named color63 is clipped");
    EXPECT_EQ(runner.send("tap-frame decoration63.png"),
              "error 0 visible node(s) show decoration63.png (1 more clipped or off the screen)");
    EXPECT_EQ(runner.send("tap 166.4 -433.4"), "error 166.4,-433.4 is off the screen (0.0,0.0 to 1280.0,720.0)");
    // The other tabs' lists are parked off the screen.
    const std::string lists = runner.send("find scView");
    int parked = 0;
    for (size_t at = lists.find("hidden=offscreen"); at != std::string::npos; at = lists.find("hidden=offscreen", at + 1))
        ++parked;
    EXPECT_EQ(parked, 3) << lists;

    // Scrolled into the window, the item is found and tapped inside it.
    for (int i = 0; i < 4 && has(runner.send("find color63"), "hidden="); ++i) {
        runner.send("drag 166 200 166 500 20");
        runner.send("wait 1");
    }
    EXPECT_EQ(runner.send("find-frame decoration63.png").rfind("ok 1 | ", 0), 0u);
    const std::string tap = runner.send("tap-node color63");
    float x = 0, y = 0;
    ASSERT_EQ(std::sscanf(tap.c_str(), "ok tap-node %f,%f", &x, &y), 2) << tap;
    EXPECT_GT(y, 145.f);  // the window of the list runs from 145 to 560
    EXPECT_LT(y, 560.f);
    EXPECT_TRUE(has(runner.send("find color10"), "hidden=clipped"));  // scrolled out at the top
}

TEST(RunnerTree, WidgetsAndTouchSpritesSayWhetherTheyAreEnabledParticlesTheirFileAnchorsWhereNotTheirClasss) {
    RunnerProcess runner({"--no-java"});
    ASSERT_TRUE(runner.started());
    openPaintList(runner);
    ASSERT_EQ(runner.send("tree").rfind("ok ", 0), 0u);
    bool sponge = false, bubbles = false, tab = false, item = false, sprite = false;
    for (const auto& l : runner.extraLines()) {
        sponge |= has(l, "MySprite ") && has(l, "res=\"zhuangshi_xiche_2.png\" enabled=1");
        bubbles |= has(l, "ParticleSystemQuad ") && has(l, "file=\"paopao_3.plist\"");
        tab |= has(l, "res=\"zhuangshi_anniu_2.png\" enabled=1") && has(l, " anchor=(0,0.5)");
        item |= has(l, "Button name=\"color63\"") && has(l, "anchor=(0.5,1)") && has(l, " enabled=1");
        // a picture keeps its class's anchor, the middle, and says nothing of it
        sprite |= has(l, "Sprite ") && has(l, "res=\"game/bisai_.jpg\"") && !has(l, "anchor=");
    }
    EXPECT_TRUE(sponge);
    EXPECT_TRUE(bubbles);
    EXPECT_TRUE(tab);
    EXPECT_TRUE(item);
    EXPECT_TRUE(sprite);
}

TEST(RunnerShell, AdsCallsTellTheCallsTheGameMadeToTheShellOnceAndInOrder) {
    RunnerProcess runner({"--ads", "manual"});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(waitForScene(runner, "StartGame"));
    // the launch starts both kinds of ads, banners first; the garage and the showroom it
    // hands over to put the banner at the bottom
    EXPECT_EQ(runner.send("ads calls"),
              "ok 4 | FunctionLibrary.startLoadAds() | RewardedAdsLibrary.startLoadAds() | "
              "FunctionLibrary.setBannerIsTop(false) | FunctionLibrary.setBannerIsTop(false)");
    EXPECT_EQ(runner.send("ads calls"), "ok 0");
    EXPECT_EQ(runner.send("ads calls now").rfind("error ads calls takes nothing", 0), 0u);

    RunnerProcess alone({"--no-java"});
    ASSERT_TRUE(alone.started());
    EXPECT_EQ(alone.send("ads calls").rfind("error no Java VM", 0), 0u);
}

TEST(RunnerStore, UnsetRemovesAKeySoTheGameReadsWhatItReadsForAKeyNeverWritten) {
    RunnerProcess runner({"--no-java"});
    ASSERT_TRUE(runner.started());
    EXPECT_EQ(runner.send("set totalMoney 999"), "ok set totalMoney");
    EXPECT_EQ(runner.send("get totalMoney"), "ok 999");
    EXPECT_EQ(runner.send("unset totalMoney"), "ok unset totalMoney");
    EXPECT_EQ(runner.send("get totalMoney"), "ok 200");
    // a list the game keeps without a default is missing altogether
    EXPECT_EQ(runner.send("set DecorationPrice 0,0,"), "ok set DecorationPrice");
    EXPECT_EQ(runner.send("unset DecorationPrice"), "ok unset DecorationPrice");
    EXPECT_EQ(runner.send("get DecorationPrice"), "error no value for DecorationPrice");
    EXPECT_EQ(runner.send("unset neverWritten"), "ok unset neverWritten");
    // the record reads the store again: the garage shows the default coins
    ASSERT_TRUE(waitForScene(runner, "StartGame"));
    EXPECT_EQ(runner.send("set totalMoney 999"), "ok set totalMoney");
    EXPECT_EQ(runner.send("unset totalMoney"), "ok unset totalMoney");
    ASSERT_TRUE(enterGarageFromShowroom(runner));
    runner.send("tree");
    bool coins = false;
    for (const auto& l : runner.extraLines()) coins |= has(l, "text=\"200\"");
    EXPECT_TRUE(coins);
}

// Without drawing a frame's logic still runs, the statistics say the drawing was skipped,
// and a screenshot draws the same picture a runner that draws every frame shows.
TEST(RunnerNoDraw, FramesSkipTheirDrawingAndAScreenshotDrawsTheSamePicture) {
    const std::string dir = GARAGE_BINARY_DIR;
    auto shot = [&](RunnerProcess& runner, const std::string& file, bool drawn) {
        EXPECT_TRUE(waitForScene(runner, "StartGame"));
        EXPECT_EQ(runner.send("stats reset"), "ok stats reset");
        EXPECT_EQ(runner.send("wait 2"), "ok wait 2");
        const std::string stats = runner.send("stats");
        EXPECT_EQ(field(stats, "draw_skipped"), drawn ? 0 : 120) << stats;
        if (!drawn) {
            EXPECT_EQ(field(stats, "draw_max"), 0) << stats;
        }
        EXPECT_EQ(runner.send("screenshot " + file), "ok screenshot " + file);
    };
    auto drawing = RunnerProcess::drawing({"--no-java"});
    shot(*drawing, dir + "/e2e_showroom_drawn.png", true);
    RunnerProcess skipping({"--no-java"});
    shot(skipping, dir + "/e2e_showroom_no_draw.png", false);
    std::ifstream a(dir + "/e2e_showroom_drawn.png", std::ios::binary), b(dir + "/e2e_showroom_no_draw.png", std::ios::binary);
    const std::string drawnBytes((std::istreambuf_iterator<char>(a)), {}), skippedBytes((std::istreambuf_iterator<char>(b)), {});
    EXPECT_GT(drawnBytes.size(), 1000u);
    EXPECT_TRUE(drawnBytes == skippedBytes) << "the pictures differ";
}

}  // namespace
