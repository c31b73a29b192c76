#include "desktop/BookingChecks.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace garage_desktop {

namespace {

constexpr int kCars = 4;
constexpr int kTable = 200;
constexpr int kFirstListEnd = 100;
constexpr int kFull = 5;

const char* const kScalarKeys[] = {
    "totalMoney",  "totalExperience", "levelNum",      "levelNumGX",   "presentMoney", "fixedMoney",
    "login24Time", "login05Time",     "vedioPlayTime", "choujiaShiPing", "gameShiPing", "evdLuckyMoney",
    "repairPaid",  "luckyPrize",      "firstTheGame",  "firstTheGameOne", "numberCar", "carNum",
};
const char* const kCarKeys[] = {"numberRepairCar", "numberClean",    "numberGasolineCar", "numberBuy",
                                "numberUnlock",    "informationOne", "informationTwo",    "informationThree"};

long long asNumber(const std::optional<std::string>& text) {
    if (!text) return 0;
    if (*text == "true") return 1;
    if (*text == "false") return 0;
    return std::atoll(text->c_str());
}

// The pieces of an ownership list as the garage reads them: decimal, anything else 0.
std::vector<int> pieces(const std::string& list) {
    std::vector<int> out;
    const std::string text = list + ",";
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        out.push_back(std::atoi(text.substr(start, comma - start).c_str()));
    // A list written whole ends with a comma, which leaves one empty piece behind it.
    if (!list.empty() && list.back() == ',') out.pop_back();
    return out;
}

bool minigame(const BookingWindow& w) { return w.scenes.count("RoadRace") || w.scenes.count("GameTwo"); }

// A service that rose between the two records.
struct Rise {
    std::string key;
    const char* what;
    int car;
    long long units;
    int unitCost;
    bool prepaid;  // a repair paid for before the first record
};

// How the coins can have come in, beside what they paid for: a coin video (in the garage or
// the showroom, with a video shown), a wheel prize (the wheel open, or one waiting from
// before that a load of the record paid), a mini-game's pay-out (in tens). `wheelPrize` is
// the prize the explanation needs, preferring one that has it.
struct Income {
    bool ok = false;
    int wheelPrize = 0;
};

Income explainIncome(long long income, const BookingWindow& w, const BookingPrices& prices, long long pendingPrize) {
    const bool videoScene = w.scenes.count("GameScene") || w.scenes.count("StartGame");
    const int videos = w.videoShown && videoScene && prices.videoCoins > 0 ? 1 : 0;
    // Up to two spins' prizes with the wheel open (a spin collected, the next one's prize paid
    // when the record was loaded).
    std::vector<int> wheel = {0};
    if (w.scenes.count("LuckyLayer"))
        for (int first : prices.wheelPrizes) {
            wheel.push_back(first);
            for (int second : prices.wheelPrizes) wheel.push_back(first + second);
        }
    // A prize waiting from before, paid when the record was loaded, comes on top of the rest.
    for (long long pending : {pendingPrize, 0LL}) {
        for (int prize : wheel) {
            for (int v = 0; v <= videos; ++v) {
                const long long rest = income - pending - static_cast<long long>(v) * prices.videoCoins - prize;
                if (rest == 0 || (minigame(w) && rest > 0 && rest % 10 == 0))
                    return {true, prize > 0 ? prize : static_cast<int>(pending)};
            }
        }
        if (pendingPrize <= 0) break;
    }
    return {};
}

std::string describe(const std::vector<Rise>& rises, const std::vector<std::string>& bought) {
    std::string out;
    for (const Rise& r : rises)
        out += std::string(out.empty() ? "" : ", ") + r.what + std::to_string(r.car) + " +" + std::to_string(r.units) +
               (r.prepaid ? " (paid before)" : "");
    for (const std::string& b : bought) out += (out.empty() ? "" : ", ") + b;
    return out.empty() ? "nothing bought or serviced" : out;
}

}  // namespace

long long BookingRecord::get(const std::string& key) const {
    auto it = n.find(key);
    return it == n.end() ? 0 : it->second;
}

std::vector<int> BookingRecord::ownership() const {
    std::vector<int> table(kTable, -2);
    if (hasFirstList) {
        const std::vector<int> first = pieces(firstList);
        for (size_t i = 0; i < first.size() && i < kTable; ++i) table[i] = first[i];
    }
    if (hasSecondList) {
        const std::vector<int> second = pieces(secondList);
        for (size_t i = 0; i < second.size() && kFirstListEnd + i < kTable; ++i) table[kFirstListEnd + i] = second[i];
    }
    return table;
}

bool BookingRecord::freeSpin() const {
    const long long deadline = get("login24Time");
    return deadline == 0 || deadline < now;
}

std::string BookingRecord::serialize() const {
    std::ostringstream out;
    out << "now=" << now;
    for (const auto& [key, value] : n) out << ' ' << key << '=' << value;
    if (hasFirstList) out << " DecorationPrice=" << (firstList.empty() ? "-" : firstList);
    if (hasSecondList) out << " DecorationPrice5=" << (secondList.empty() ? "-" : secondList);
    return out.str();
}

bool BookingRecord::parse(const std::string& text, BookingRecord& out) {
    out = BookingRecord();
    std::istringstream in(text);
    std::string word;
    bool sawNow = false;
    while (in >> word) {
        const size_t eq = word.find('=');
        if (eq == std::string::npos || eq == 0) return false;
        const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
        if (key == "DecorationPrice" || key == "DecorationPrice5") {
            const bool first = key == "DecorationPrice";
            (first ? out.hasFirstList : out.hasSecondList) = true;
            (first ? out.firstList : out.secondList) = value == "-" ? "" : value;
            continue;
        }
        char* end = nullptr;
        const long long number = std::strtoll(value.c_str(), &end, 10);
        if (value.empty() || !end || *end) return false;
        if (key == "now") {
            out.now = number;
            sawNow = true;
        } else {
            out.n[key] = number;
        }
    }
    return sawNow;
}

BookingRecord readBookingRecord(const StoreLookup& lookup, long long now) {
    BookingRecord r;
    r.now = now;
    for (const char* key : kScalarKeys) r.n[key] = asNumber(lookup(key));
    for (int car = 1; car <= kCars; ++car)
        for (const char* key : kCarKeys) r.n[key + std::to_string(car)] = asNumber(lookup(key + std::to_string(car)));
    if (auto first = lookup("DecorationPrice")) {
        r.hasFirstList = true;
        r.firstList = *first;
    }
    if (auto second = lookup("DecorationPrice5")) {
        r.hasSecondList = true;
        r.secondList = *second;
    }
    return r;
}

BookingOutcome checkBookings(const BookingRecord& a, const BookingRecord& b, const BookingWindow& w,
                             const BookingPrices& prices) {
    BookingOutcome out;
    auto fault = [&](const std::string& text) { out.faults.push_back(text); };

    // Services: a rise is paid with its charge (and its experience); only a mini-game wears
    // a car down.
    std::vector<Rise> rises;
    struct Service {
        const char* key;
        const char* what;
        int unitCost;
    };
    for (const Service& s : {Service{"numberRepairCar", "repair", 10}, Service{"numberClean", "wash", 4},
                             Service{"numberGasolineCar", "fuel", 16}}) {
        for (int car = 1; car <= kCars; ++car) {
            const std::string key = s.key + std::to_string(car);
            const long long change = b.get(key) - a.get(key);
            const bool prepaid = std::string(s.what) == "repair" && a.get("repairPaid") == car;
            if (change > 0) rises.push_back({key, s.what, car, change, s.unitCost, prepaid});
            else if (change < 0 && !minigame(w))
                fault(key + " fell from " + std::to_string(a.get(key)) + " to " + std::to_string(b.get(key)) +
                      " without a mini-game");
        }
    }

    // Catalog items and cars: owned ones are paid for, and stay owned.
    long long bought = 0;
    std::vector<std::string> boughtNames;
    const std::vector<int> ownedBefore = a.ownership(), ownedAfter = b.ownership();
    for (int i = 0; i < kTable; ++i) {
        if (ownedAfter[i] == 0 && ownedBefore[i] != 0) {
            const int price = prices.item ? prices.item(i) : -1;
            if (price < 0) {
                fault("ownership entry " + std::to_string(i) + " became owned, but no catalog item sells it");
                continue;
            }
            bought += price;
            boughtNames.push_back("item " + std::to_string(i) + " (" + std::to_string(price) + ")");
        } else if (ownedBefore[i] == 0 && ownedAfter[i] != 0) {
            fault("ownership entry " + std::to_string(i) + " was owned and is not any more (" +
                  std::to_string(ownedAfter[i]) + ")");
        }
    }
    for (int car = 1; car <= kCars; ++car) {
        const std::string key = "numberBuy" + std::to_string(car);
        if (a.get(key) != 2 && b.get(key) == 2) {
            const int price = prices.car ? prices.car(car) : 0;
            bought += price;
            boughtNames.push_back("car " + std::to_string(car) + " (" + std::to_string(price) + ")");
        } else if (a.get(key) == 2 && b.get(key) != 2) {
            fault(key + " was 2 (owned) and is " + std::to_string(b.get(key)));
        }
    }

    // Attribute levels: each step from level L is paid with L units; none goes down.
    for (int car = 1; car <= kCars; ++car) {
        for (const char* attribute : {"informationOne", "informationTwo", "informationThree"}) {
            const std::string key = attribute + std::to_string(car);
            const long long from = a.get(key), to = b.get(key);
            if (to < from) fault(key + " fell from " + std::to_string(from) + " to " + std::to_string(to));
            for (long long level = from; level < to; ++level) bought += level * prices.upgradeUnit;
            if (to > from) boughtNames.push_back(key + " " + std::to_string(from) + " -> " + std::to_string(to));
        }
    }

    // The coins (and, while the level stands and no mini-game paid, the experience) agree with
    // one way of booking all of it: each rise paid, or one of them granted for a shown video.
    const long long coins = b.get("totalMoney") - a.get("totalMoney");
    const long long experience = b.get("totalExperience") - a.get("totalExperience");
    const bool experienceCounts = !minigame(w) && a.get("levelNum") == b.get("levelNum") && !a.get("levelNumGX") &&
                                  !b.get("levelNumGX");
    bool whole = false;
    int wheelPrize = 0;
    const int grants = w.videoShown ? static_cast<int>(rises.size()) : 0;
    for (int granted = -1; granted < grants && !whole; ++granted) {
        // a video grants a whole service
        if (granted >= 0 && (rises[granted].prepaid || b.get(rises[granted].key) != kFull)) continue;
        long long cost = bought, units = 0;
        for (int i = 0; i < static_cast<int>(rises.size()); ++i) {
            if (i == granted || rises[i].prepaid) continue;
            cost += rises[i].units * rises[i].unitCost;
            units += rises[i].units;
        }
        if (experienceCounts && experience != units) continue;
        for (long long given : w.coinsGiven) {
            const long long pending = b.get("luckyPrize") == 0 ? a.get("luckyPrize") : 0;
            const Income income = explainIncome(coins + cost - given, w, prices, pending);
            if (income.ok) {
                whole = true;
                wheelPrize = income.wheelPrize;
                break;
            }
        }
    }
    if (!whole) {
        std::string scenes;
        for (const std::string& s : w.scenes) scenes += (scenes.empty() ? "" : " ") + s;
        fault("the coins moved by " + std::to_string(coins) + " and the experience by " + std::to_string(experience) +
              ", which no whole booking of " + describe(rises, boughtNames) + " explains (scenes: " + scenes + ")");
    }

    // The wheel: a spin used up (the free one or one credited for a video) has its prize
    // paid or kept, never neither.
    const bool freeUsed = a.freeSpin() && !b.freeSpin() && b.get("login24Time") != a.get("login24Time");
    const bool creditUsed = a.get("choujiaShiPing") && !b.get("choujiaShiPing");
    if (freeUsed || creditUsed) {
        const long long present = b.get("luckyPrize") > 0 ? b.get("luckyPrize") : b.get("presentMoney");
        const bool kept = std::find(prices.wheelPrizes.begin(), prices.wheelPrizes.end(), present) !=
                          prices.wheelPrizes.end();
        if (whole && wheelPrize > 0) {
            // paid
        } else if (kept) {
            out.keptPrize = static_cast<int>(present);
        } else {
            fault(std::string("the wheel's ") + (freeUsed ? "free spin" : "credited spin") +
                  " was used up (login24Time " + std::to_string(a.get("login24Time")) + " -> " +
                  std::to_string(b.get("login24Time")) + ") and its prize neither paid nor kept (presentMoney " +
                  std::to_string(present) + ", coins " + (coins >= 0 ? "+" : "") + std::to_string(coins) + ")");
        }
    }
    return out;
}

}  // namespace garage_desktop
