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

}  // namespace

void setGameClock(int64_t epoch) {
    s_moved = true;
    s_base = epoch;
    s_sceneAtBase = sceneTime();
    GameData::setClock(movedClock);
}

void moveGameClock(int64_t seconds) {
    if (!s_moved) {
        setGameClock(GameData::now() + seconds);
        return;
    }
    s_base += seconds;  // the part of a second already run stays
}

int64_t gameClockNow() { return GameData::now(); }

}  // namespace garage_desktop
