#include "desktop/GameClock.h"

#include <cmath>

#include "engine/core/Director.h"
#include "record/GameData.h"

namespace garage_desktop {

namespace {

bool s_moved = false;
int64_t s_base = 0;         // the clock at s_sceneAtBase
double s_sceneAtBase = 0.;  // scene time when the clock was last set or moved

double sceneTime() { return engine::Director::getInstance()->getTotalTime(); }

int64_t movedClock() {
    return s_base + static_cast<int64_t>(std::floor(sceneTime() - s_sceneAtBase + 1e-6));
}

bool inRange(int64_t epoch) { return epoch >= 0 && epoch <= GameData::kLatestTime; }

}  // namespace

bool setGameClock(int64_t epoch) {
    if (!inRange(epoch)) return false;
    s_moved = true;
    s_base = epoch;
    s_sceneAtBase = sceneTime();
    GameData::setClock(movedClock);
    return true;
}

bool moveGameClock(int64_t seconds) {
    int64_t target = 0;
    if (__builtin_add_overflow(GameData::now(), seconds, &target) || !inRange(target)) return false;
    if (!s_moved) return setGameClock(target);
    s_base += seconds;  // the part of a second already run stays
    return true;
}

int64_t gameClockNow() { return GameData::now(); }

}  // namespace garage_desktop
