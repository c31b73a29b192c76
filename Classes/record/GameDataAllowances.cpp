// The timed allowances: one deadline per allowance in the store, no cached copy.
//
// Deadlines are 64-bit seconds, so they stay right past January 2038; a deadline written
// earlier as a 32-bit integer under the same key reads unchanged. The clock is held to the
// years 1970 to 9999: a restart (now plus a period) cannot overflow, and a deadline that is
// not yet due (at or after now, the only case the scenes count down from) minus now cannot
// either, whatever the store holds.
#include "record/GameData.h"

#include <algorithm>
#include <ctime>

#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"

using engine::UserDefault;

namespace {

constexpr const char* kFreeSpinKey = "login24Time";
constexpr const char* kFreeGameKey = "login05Time";
constexpr const char* kVideoKey = "vedioPlayTime";

constexpr int64_t kFreeSpinPeriod = 86400;  // 24 h
constexpr int64_t kFreeGamePeriod = 1800;   // 30 min
constexpr int64_t kVideoPeriod = 3600;      // 1 h

}  // namespace

bool GameData::isAllowanceKey(const std::string& key) {
    return key == kFreeSpinKey || key == kFreeGameKey || key == kVideoKey;
}

namespace {

int64_t systemClock() { return static_cast<int64_t>(std::time(nullptr)); }

GameData::Clock s_clock = systemClock;

int64_t deadline(const char* key) { return UserDefault::getInstance()->getLargeIntForKey(key, 0); }

bool isAvailable(const char* key) {
    GameData::getInstance();
    const int64_t at = deadline(key);
    return at == 0 || at < GameData::now();
}

int64_t restart(const char* key, int64_t period) {
    const int64_t at = GameData::now() + period;
    UserDefault::getInstance()->setLargeIntForKey(key, at);
    GameData::noteStoreWrite();
    return at;
}

}  // namespace

void GameData::setClock(Clock clock) { s_clock = clock ? clock : systemClock; }
int64_t GameData::now() { return std::clamp<int64_t>(s_clock(), 0, kLatestTime); }

bool GameData::canTurnTableFree() { return isAvailable(kFreeSpinKey); }
void GameData::updateTurnTabelFreeTime() { restart(kFreeSpinKey, kFreeSpinPeriod); }
int64_t GameData::getTurnTableFreeTime() { return deadline(kFreeSpinKey); }

bool GameData::canTurnTableGame() { return isAvailable(kFreeGameKey); }
void GameData::updateTurnTabelGameTime() {
    const int64_t at = restart(kFreeGameKey, kFreeGamePeriod);
    ENGINE_LOG_DEBUG("GameData", "login24Time1:%ld %ld", static_cast<long>(now()), static_cast<long>(at));
}
int64_t GameData::getTurnTableGameTime() { return deadline(kFreeGameKey); }

bool GameData::canPlayVedio() { return isAvailable(kVideoKey); }
void GameData::updatePlayVedioAdTime() { restart(kVideoKey, kVideoPeriod); }
