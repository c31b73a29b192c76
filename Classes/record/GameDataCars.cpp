// The record's per-car values: keys built from the current car number on every call.
#include "record/GameData.h"

#include "engine/io/UserDefault.h"

using engine::UserDefault;

namespace {

// Default of a per-car value by car number (1-based); cars past the table get `other`.
struct CarDefaults {
    int byCar[4];
    int other;
    int forCar(int car) const { return car >= 1 && car <= 4 ? byCar[car - 1] : other; }
};

constexpr CarDefaults kAllOne{{1, 1, 1, 1}, 1};
constexpr CarDefaults kAllZero{{0, 0, 0, 0}, 0};
constexpr CarDefaults kAllFive{{5, 5, 5, 5}, 5};
constexpr CarDefaults kZhuangShi{{1, 1, 1, 0}, 1};
constexpr CarDefaults kInformationOne{{2, 1, 3, 4}, 1};
constexpr CarDefaults kInformationTwo{{3, 3, 3, 5}, 1};
constexpr CarDefaults kInformationThree{{1, 3, 2, 1}, 1};

int load(const std::string& key, int defaultValue) {
    return UserDefault::getInstance()->getIntegerForKey(key, defaultValue);
}
void store(const std::string& key, int value) {
    UserDefault::getInstance()->setIntegerForKey(key, value);
    GameData::noteStoreWrite();
}

}  // namespace

std::string GameData::carKey(const char* prefix, int car) { return prefix + std::to_string(car); }

// Every per-car value: accessor name, cached member, key prefix, which car number indexes
// it, defaults.
#define GAMEDATA_CARS(X) \
    X(NumberRepairCar1, m_numberRepairCar1, "numberRepairCar", getNumberCar, kAllFive) \
    X(NumberGasolineCar1, m_numberGasolineCar1, "numberGasolineCar", getNumberCar, kAllFive) \
    X(NumberClean1, m_numberClean1, "numberClean", getNumberCar, kAllFive) \
    X(CarColorSc1, m_carColorSc1, "carColorSc", getCarNum, kAllOne) \
    X(NumberBuy1, m_numberBuy1, "numberBuy", getNumberCar, kAllOne) \
    X(NumberUnlock1, m_numberUnlock1, "numberUnlock", getNumberCar, kAllOne) \
    X(Tire, m_tire, "tire", getCarNum, kAllOne) \
    X(HuaWen, m_huaWen, "huaWen", getCarNum, kAllZero) \
    X(ZhuangShi, m_zhuangShi, "zhuangShi", getCarNum, kZhuangShi) \
    X(InformationOne, m_informationOne, "informationOne", getCarNum, kInformationOne) \
    X(InformationTwo, m_informationTwo, "informationTwo", getCarNum, kInformationTwo) \
    X(InformationThree, m_informationThree, "informationThree", getCarNum, kInformationThree)

#define GAMEDATA_CAR_ACCESSORS(name, member, prefix, carNumber, defaults)                  \
    int GameData::get##name() const {                                                      \
        const int car = carNumber();                                                       \
        return load(carKey(prefix, car), defaults.forCar(car));                            \
    }                                                                                      \
    void GameData::set##name(int value) {                                                  \
        member = value;                                                                    \
        store(carKey(prefix, carNumber()), value);                                         \
    }

GAMEDATA_CARS(GAMEDATA_CAR_ACCESSORS)

#undef GAMEDATA_CAR_ACCESSORS

namespace {

struct CarKey {
    const char* prefix;
    const CarDefaults* defaults;
};

#define GAMEDATA_CAR_KEY(name, member, prefix, carNumber, defaults) {prefix, &defaults},
const CarKey kCarKeys[] = {GAMEDATA_CARS(GAMEDATA_CAR_KEY)};
#undef GAMEDATA_CAR_KEY

// The entry whose prefix `key` is, followed by a decimal car number, and that number.
const CarKey* findCarKey(const std::string& key, int& car) {
    for (const CarKey& entry : kCarKeys) {
        const size_t n = std::char_traits<char>::length(entry.prefix);
        if (key.size() > n && key.compare(0, n, entry.prefix) == 0 &&
            key.find_first_not_of("0123456789", n) == std::string::npos) {
            // A car number too long for an int is still the key; it has no car's default.
            car = key.size() - n > 9 ? 0 : std::stoi(key.substr(n));
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

bool GameData::isCarKey(const std::string& key) {
    int car = 0;
    return findCarKey(key, car) != nullptr;
}

bool GameData::carKeyDefault(const std::string& key, int64_t& value) {
    int car = 0;
    const CarKey* entry = findCarKey(key, car);
    if (!entry) return false;
    value = entry->defaults->forCar(car);
    return true;
}
