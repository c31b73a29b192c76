/*
 * Plays the two driving games by text commands: each pass looks up pictures by name, picks a move
 * from their positions, and sends taps, drags or frames to run. Both loops have a fixed limit and
 * give up when a frames command gets an empty answer, so a dead runner cannot hang them.
 */
#include "Bots.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "RunnerProcess.h"

namespace bots {

int number(const std::string& answer) { return answer.rfind("ok ", 0) == 0 ? std::atoi(answer.c_str() + 3) : -1; }

std::vector<Spot> spots(const std::string& answer) {
    std::vector<Spot> out;
    for (size_t at = answer.find("pos="); at != std::string::npos; at = answer.find("pos=", at + 4)) {
        Spot s{};
        if (std::sscanf(answer.c_str() + at, "pos=%f,%f", &s.x, &s.y) == 2) out.push_back(s);
    }
    return out;
}

RaceOutcome driveRace(RunnerProcess& runner, bool jump) {
    // Far enough back that the 120-frame wait below does not hold up the first jump.
    int jumpedAt = -1000;
    for (int frame = 0; frame < 60 * 120; frame += 2) {
        if (runner.send("frames 2").empty()) return RaceOutcome::Unfinished;
        if (frame % 10 == 0 && number(runner.send("find-frame tankuang_1_4.png")) > 0) break;
        if (!jump) continue;
        // The exact match works because frame and jumpedAt are both even, the loop stepping by 2.
        if (frame - jumpedAt == 30) runner.send("tap 640 300");
        // Keeps the barricade being jumped from setting off another jump.
        if (frame - jumpedAt < 120) continue;
        bool near = false;
        for (const char* barricade : {"jiedao_4_1.png", "jiedao_5_1.png"})
            for (const Spot& s : spots(runner.send(std::string("find-frame ") + barricade)))
                near = near || (s.x > 300.f && s.x < 650.f);
        if (near) {
            runner.send("tap 640 300");
            jumpedAt = frame;
        }
    }
    if (number(runner.send("find-frame tankuang_1_3.png")) > 0) return RaceOutcome::Won;
    if (number(runner.send("find-frame tankuang_1_2.png")) > 0) return RaceOutcome::Lost;
    return RaceOutcome::Unfinished;
}

bool laneRunResultsShown(RunnerProcess& runner) { return number(runner.send("find-frame goumai_6_6.png")) == 1; }

namespace {
// Rounds to the nearest lane centre, at 160, 288, 416 and 544: y 300 gives 1.09 + 0.5, cut to lane
// 1. Far-off values can fall outside 0 to 3, so callers check the range.
int laneAt(float y) { return static_cast<int>((y - 160.f) / 128.f + 0.5f); }
}  // namespace

// The car stands at about x 330, so objects between 270 and 1030 count.
void playLaneRun(RunnerProcess& runner) {
    // The lane is counted here, not read back from the game, so it holds only if the car starts in
    // lane 2 and each drag moves it by one.
    int lane = 2;
    for (int step = 0; step < 1200; ++step) {
        if (step % 10 == 0 && laneRunResultsShown(runner)) return;
        const auto coins = spots(runner.send("find-frame changjingsi_6_2.png"));
        const auto cacti = spots(runner.send("find-frame changjingsi_6_5.png"));
        bool cactus[4] = {};
        for (const Spot& c : cacti) {
            const int l = laneAt(c.y);
            if (c.x > 270.f && c.x < 650.f && l >= 0 && l < 4) cactus[l] = true;
        }
        int want = lane;
        float nearest = 1e9f;
        for (const Spot& c : coins)
            if (c.x > 270.f && c.x < 1030.f && c.x < nearest) nearest = c.x, want = laneAt(c.y);
        // With no better lane to go to, leaves a blocked one upwards if that is free, else
        // downwards; from lane 3 that means lane 2.
        if (cactus[lane] && want == lane) want = lane < 3 && !cactus[lane + 1] ? lane + 1 : lane - 1;
        const int dir = want > lane ? 1 : want < lane ? -1 : 0;
        // Waits three frames when already in place, at the edge, or when the next lane has a
        // cactus.
        if (dir == 0 || lane + dir < 0 || lane + dir > 3 || cactus[lane + dir]) {
            if (runner.send("frames 3").empty()) return;
            continue;
        }
        std::ostringstream drag;
        drag << "drag 640 " << 360 - 70 * dir << " 640 " << 360 + 70 * dir << " 3";
        runner.send(drag.str());
        lane += dir;
    }
}

}  // namespace bots
