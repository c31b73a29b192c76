/*
 * Checks the stored player record key by key through a lookup function, so it does not depend on
 * where the values are kept. recordFaults() runs the numeric fields through checkRange() and then
 * parses the two ownership lists. Each fault becomes one line of text and the checks go on, so one
 * call reports all the broken fields it finds.
 */
#include "desktop/RecordInvariants.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace garage_desktop {

namespace {

// Serves both as the upper limit of the car numbers and as the count of per-car key sets, so the
// two change together.
constexpr int kCars = 4;

// Gives a value only if the whole text is a decimal number that fits. Empty text is refused first,
// because strtoll would turn it into 0. errno is cleared beforehand since strtoll sets it on
// overflow but does not reset it on success.
std::optional<long long> number(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(text->c_str(), &end, 10);
    if (!end || *end || errno) return std::nullopt;
    return n;
}

void checkRange(const StoreLookup& lookup, const std::string& key, long long lo, long long hi,
                std::vector<std::string>& faults) {
    // A key without a value is a fault as well, shown as '(none)'. The lookup must supply the
    // game's default for keys that may be unwritten.
    auto text = lookup(key);
    auto n = number(text);
    if (!n) {
        faults.push_back(key + " is not a number: '" + text.value_or("(none)") + "'");
        return;
    }
    if (*n < lo || *n > hi) {
        // A limit of INT32_MAX is worded as a lower bound alone. Other ranges name both ends:
        // homePageNum at 5 gives "homePageNum = 5, not 1 to 4".
        std::string range = hi == INT32_MAX ? "at least " + std::to_string(lo)
                                            : std::to_string(lo) + " to " + std::to_string(hi);
        faults.push_back(key + " = " + std::to_string(*n) + ", not " + range);
    }
}

// The entries of an ownership list ("%d," repeated), or an error.
bool ownershipEntries(const std::string& text, size_t& count, std::string& error) {
    // Each entry must be closed by its comma: "0,-1," counts 2, while "0,-1" fails at the second
    // entry. Empty text gives 0 entries and no error, and the caller's size check then refuses it.
    count = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            error = "does not end with a comma";
            return false;
        }
        std::string piece = text.substr(start, comma - start);
        if (piece != "0" && piece != "-1") {
            error = "entry " + std::to_string(count) + " is '" + piece + "', not 0 or -1";
            return false;
        }
        ++count;
        start = comma + 1;
    }
    return true;
}

}  // namespace

std::vector<std::string> recordFaults(const StoreLookup& lookup) {
    std::vector<std::string> faults;
    checkRange(lookup, "totalMoney", 0, INT32_MAX, faults);
    checkRange(lookup, "totalExperience", 0, INT32_MAX, faults);
    checkRange(lookup, "levelNum", 1, INT32_MAX, faults);
    checkRange(lookup, "homePageNum", 1, 4, faults);
    checkRange(lookup, "carNum", 1, kCars, faults);
    checkRange(lookup, "numberCar", 1, kCars, faults);
    for (int car = 1; car <= kCars; ++car) {
        // The car number is appended to each key name, so car 3 is read from "numberClean3",
        // "informationOne3" and so on.
        const std::string n = std::to_string(car);
        for (const char* key : {"numberClean", "numberRepairCar", "numberGasolineCar"})
            checkRange(lookup, key + n, 0, 5, faults);
        for (const char* key : {"informationOne", "informationTwo", "informationThree"})
            checkRange(lookup, key + n, 1, 5, faults);
        for (const char* key : {"numberUnlock", "numberBuy"}) checkRange(lookup, key + n, 1, 2, faults);
    }

    // The ownership table: entries 0 to 99 (or all 200, as first written) in the first
    // list, 100 to 199 in the second, which wins; so the sizes make the 200. Each list exists
    // once its first-visit flag is false.
    struct List {
        const char* key;
        const char* madeFlag;
        bool first;
    };
    for (const List& list : {List{"DecorationPrice", "firstTheGame", true}, List{"DecorationPrice5", "firstTheGameOne", false}}) {
        // A flag without a value counts as "true", the list not yet made, so a missing list is
        // then no fault. A list that does exist is checked whatever its flag says.
        const bool made = lookup(list.madeFlag).value_or("true") == "false";
        auto text = lookup(list.key);
        if (!text) {
            if (made) faults.push_back(std::string(list.key) + " is missing though " + list.madeFlag + " is false");
            continue;
        }
        size_t count = 0;
        std::string error;
        if (!ownershipEntries(*text, count, error)) {
            faults.push_back(std::string(list.key) + " " + error);
            // After a parse error `count` covers only the entries before it, so the size check
            // would add a misleading second fault.
            continue;
        }
        const bool sizeOk = list.first ? (count == 100 || count == 200) : count == 100;
        if (!sizeOk) faults.push_back(std::string(list.key) + " holds " + std::to_string(count) + " entries");
    }
    return faults;
}

}  // namespace garage_desktop
