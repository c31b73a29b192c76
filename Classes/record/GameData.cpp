// The record's singleton and its scalar values.
#include "record/GameData.h"

#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"

using engine::UserDefault;

namespace {

// Stays null until the first getInstance() and again after destroyInstance(), so a null pointer is
// what makes the next call load the record from the store.
GameData* s_instance = nullptr;

// Deletes the record when the process exits.
struct InstanceReaper {
    // Deleting the record writes nothing: each setter has already stored its value, so the reaper
    // only frees memory.
    ~InstanceReaper() { GameData::destroyInstance(); }
} s_reaper;

// Every scalar value: its type, accessor name, cached member, store key and the default an
// empty store gives. In the order of the accessors.
#define GAMEDATA_SCALARS(X)                                                \
    X(bool, LevelNumGX, m_levelNumGX, "levelNumGX", true)                  \
    X(bool, ChoujiaShiPing, m_choujiaShiPing, "choujiaShiPing", false)     \
    X(bool, GameShiPing, m_gameShiPing, "gameShiPing", false)              \
    X(int, Button, m_button, "button", 1)                                  \
    X(int, TwoJump, m_twoJump, "twoJump", 0)                               \
    X(int, SwitchExperience, m_switchExperience, "switchExperience", 0)    \
    X(int, SwitchMoney, m_switchMoney, "switchMoney", 0)                   \
    X(int, FixedExperience, m_fixedExperience, "fixedExperience", 0)       \
    X(int, FixedMoney, m_fixedMoney, "fixedMoney", 0)                      \
    X(int, LevelNum, m_levelNum, "levelNum", 1)                            \
    X(int, TotalMoney, m_totalMoney, "totalMoney", 200)                    \
    X(int, BuyCarMoney, m_buyCarMoney, "buyCarMoney", 0)                   \
    X(int, BuyMoney, m_buyMoney, "buyMoney", 0)                            \
    X(int, BuyBarcode, m_buyBarcode, "buyBarcode", 0)                      \
    X(int, PresentMoney, m_presentMoney, "presentMoney", 0)                \
    X(int, TotalExperience, m_totalExperience, "totalExperience", 0)       \
    X(int, PresentExperience, m_presentExperience, "presentExperience", 0) \
    X(int, NumberCar, m_numberCar, "numberCar", 1)                         \
    X(bool, ButtonTouch, m_buttonTouch, "buttonTouch", true)               \
    X(bool, HeiBian, m_heiBian, "heiBian", true)                           \
    X(bool, LeftRight, m_leftRight, "leftRight", false)                    \
    X(int, HomePageNum, m_homePageNum, "homePageNum", 1)                   \
    X(int, CarNum, m_carNum, "carNum", 1)                                  \
    X(bool, Upgrade, m_upgrade, "upgrade", false)                          \
    X(bool, FirstTheGame, m_firstTheGame, "firstTheGame", true)            \
    X(bool, FirstTheGameOne, m_firstTheGameOne, "firstTheGameOne", true)   \
    X(bool, CarMoveTo, m_carMoveTo, "carMoveTo", true)                     \
    X(bool, CarLeftRight, m_carLeftRight, "carLeftRight", true)            \
    X(bool, EvdLuckyMoney, m_evdLuckyMoney, "evdLuckyMoney", false)        \
    X(bool, BackgroudMusic, m_backgroudMusic, "music", true)               \
    X(bool, BackgroudMusicEff, m_backgroudMusicEff, "musicEff", true)

// Whether the warning about writes that are not saved has been given in this process.
bool s_warnedUnsaved = false;

// The type of the default picks the overload, and so whether the store is read as a bool or as an
// integer.
bool load(const char* key, bool defaultValue) {
    return UserDefault::getInstance()->getBoolForKey(key, defaultValue);
}
int load(const char* key, int defaultValue) {
    return UserDefault::getInstance()->getIntegerForKey(key, defaultValue);
}
void store(const char* key, bool value) {
    UserDefault::getInstance()->setBoolForKey(key, value);
    GameData::noteStoreWrite();
}
void store(const char* key, int value) {
    UserDefault::getInstance()->setIntegerForKey(key, value);
    GameData::noteStoreWrite();
}

}  // namespace

void GameData::noteStoreWrite() {
    if (s_warnedUnsaved) return;
    UserDefault* s = UserDefault::getInstance();
    // Failure is tested first, so a store that both failed a write and lives in memory logs the
    // failure with its error text. Either branch sets the flag, so one warning at most is given
    // per loaded record.
    if (s->lastWriteFailed()) {
        s_warnedUnsaved = true;
        ENGINE_LOG_WARN("GameData", "the record could not be saved (%s); progress made now may be lost",
                        s->lastWriteError().c_str());
    } else if (!s->isPersistent()) {
        s_warnedUnsaved = true;
        ENGINE_LOG_WARN("GameData", "the record is kept in memory only; progress made now will be lost at exit");
    }
}

GameData::Transaction GameData::transaction() { return Transaction(UserDefault::getInstance()->transaction()); }

GameData::Transaction::~Transaction() { commit(); }

bool GameData::Transaction::commit() {
    // The destructor commits too; after an explicit commit() its call ends here and reports
    // success.
    if (!m_scope.isOpen()) return true;
    const bool ok = m_scope.commit();
    // The commit can fail by itself after the setters' own checks have passed, so the store is
    // asked once more.
    GameData::noteStoreWrite();
    return ok;
}

GameData* GameData::getInstance() {
    if (!s_instance) {
        // Registered before loading, so code reached from initData() sees the instance.
        s_instance = new GameData();
        s_instance->initData();
    }
    return s_instance;
}

// Pointers kept from getInstance() dangle after this. A second call is harmless, since deleting
// null does nothing.
void GameData::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
    // Lets the next loaded record give its own warning.
    s_warnedUnsaved = false;
}

// Looks through the scalars, then the allowances, then the per-car prefixes: "music" gives 'b',
// "totalMoney" 'i', "login24Time" 'l' and "tire3" 'i'. The two pending markers, "repairPaid" and
// "luckyPrize", are in none of these and give 0.
char GameData::keyType(const std::string& key) {
#define GAMEDATA_TYPE(type, name, member, k, def) \
    if (key == k) return sizeof(type) == sizeof(bool) ? 'b' : 'i';
    // The size test tells bool from int only; a scalar of another type added to the table would
    // need its own letter here.
    GAMEDATA_SCALARS(GAMEDATA_TYPE)
#undef GAMEDATA_TYPE
    if (isAllowanceKey(key)) return 'l';
    if (isCarKey(key)) return 'i';
    return 0;
}

bool GameData::keyDefault(const std::string& key, int64_t& value) {
// The macro parameter is k because one called key would also replace the function's argument in
// the comparison.
#define GAMEDATA_DEFAULT(type, name, member, k, def) \
    if (key == k) {                                  \
        value = static_cast<type>(def);              \
        return true;                                 \
    }
    GAMEDATA_SCALARS(GAMEDATA_DEFAULT)
#undef GAMEDATA_DEFAULT
    if (isAllowanceKey(key)) {
        value = 0;
        return true;
    }
    // Per-car defaults depend on the number: "informationOne3" gives 3, while "informationOne9",
    // past the table, gives 1. An unknown key leaves value untouched.
    return carKeyDefault(key, value);
}

namespace {
const char* kRepairPaidKey = "repairPaid";
const char* kLuckyPrizeKey = "luckyPrize";

void removeKey(const char* key) {
    if (!UserDefault::getInstance()->hasKey(key)) return;
    UserDefault::getInstance()->deleteValueForKey(key);
    GameData::noteStoreWrite();
}
}  // namespace

void GameData::initData() {
#define GAMEDATA_LOAD(type, name, member, key, def) member = load(key, static_cast<type>(def));
    // The scalars must be loaded before the prize is collected below. collectLuckyPrize() adds to
    // the cached coins, which are 0 until now, so paying first would overwrite the stored total
    // with the prize alone.
    GAMEDATA_SCALARS(GAMEDATA_LOAD)
#undef GAMEDATA_LOAD
    const int car = load(kRepairPaidKey, 0);
    if (car > 0) {
        ENGINE_LOG_INFO("GameData", "finishing the repair of car %d paid for in the last run", car);
        // Condition and marker change together; a process killed in here keeps the marker, and the
        // next load repeats the repair.
        auto booking = transaction();
        // The key is built from the marker's car because setNumberRepairCar1() would write to the
        // car getNumberCar() selects, which may be another one by now.
        store(carKey("numberRepairCar", car).c_str(), 5);
        setRepairPaid(0);
    }
    if (const int prize = collectLuckyPrize())
        ENGINE_LOG_INFO("GameData", "paid the wheel prize of %d coins won in the last run", prize);
}

// Zero or a negative number removes the key, so a stored marker is always a positive car number.
void GameData::setRepairPaid(int car) {
    if (car > 0) store(kRepairPaidKey, car);
    else removeKey(kRepairPaidKey);
}

void GameData::setLuckyPrize(int coins) {
    if (coins > 0) store(kLuckyPrizeKey, coins);
    else removeKey(kLuckyPrizeKey);
}

int GameData::collectLuckyPrize() {
    if (!UserDefault::getInstance()->hasKey(kLuckyPrizeKey)) return 0;
    const int prize = load(kLuckyPrizeKey, 0);
    // Joins an outer booking if one is open. With 200 coins and a prize of 50, the total of 250
    // and the removal commit together, so the prize can be neither lost nor paid twice.
    auto booking = transaction();
    if (prize > 0) setTotalMoney(getTotalMoney() + prize);
    // Also drops a stored prize of zero or less, which adds no coins.
    removeKey(kLuckyPrizeKey);
    return prize > 0 ? prize : 0;
}

// The cache is set before the store, so the getter returns the new value even when the write
// fails. Values are not range-checked.
#define GAMEDATA_ACCESSORS(type, name, member, key, def)  \
    type GameData::get##name() const { return member; } \
    void GameData::set##name(type value) {                \
        member = value;                                   \
        store(key, value);                                \
    }
// A new row in the table also needs its member and both accessor declarations in the class.
GAMEDATA_SCALARS(GAMEDATA_ACCESSORS)
#undef GAMEDATA_ACCESSORS
