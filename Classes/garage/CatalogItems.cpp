/*
 * Holds the garage's items as constant rows and looks them up by part and car, by code or by name.
 * list returns a view straight into one table; allItems returns a view into a single copy of all
 * the tables, built on first use, which the find functions search. Neither the tables nor the copy
 * change afterwards, so views and found pointers stay valid until the program ends. An item has
 * one address in its table and another in the copy, so compare codes, not pointers.
 */
#include "garage/CatalogItems.h"

#include <array>
#include <iterator>
#include <vector>

namespace catalog {

namespace {

// Columns: part, code (the number in the name), value, sold, price, level, picture.
// Position 1 of each list is free and shows "decoration79.png".

const Item kPaint1[] = {
    {Part::Paint, 10, 1, false, 0, 0, 79},
    {Part::Paint, 11, 2, true, 100, 1, 11},
    {Part::Paint, 12, 3, true, 200, 1, 12},
    {Part::Paint, 13, 4, true, 300, 1, 13},
    {Part::Paint, 14, 5, true, 400, 5, 14},
    {Part::Paint, 15, 6, true, 500, 5, 15},
    {Part::Paint, 60, 7, true, 500, 9, 60},
    {Part::Paint, 61, 8, true, 500, 9, 61},
    {Part::Paint, 62, 9, true, 500, 17, 62},
    {Part::Paint, 63, 10, true, 500, 18, 63},
};
// Codes are unique across all the tables, running from -1 to 100 without gaps. findByCode returns
// the first match, so a new row needs a code not yet in use.
const Item kPaint2[] = {
    {Part::Paint, 16, 1, false, 0, 0, 79},
    {Part::Paint, 17, 2, true, 100, 1, 17},
    {Part::Paint, 18, 3, true, 200, 1, 18},
    {Part::Paint, 19, 4, true, 300, 1, 19},
    {Part::Paint, 20, 5, true, 400, 5, 20},
    {Part::Paint, 21, 6, true, 500, 5, 21},
    {Part::Paint, 22, 7, true, 500, 9, 22},
    {Part::Paint, 64, 8, true, 500, 9, 64},
    {Part::Paint, 65, 9, true, 500, 17, 65},
    {Part::Paint, 66, 10, true, 500, 18, 66},
};
// The picture is a column of its own and cannot be derived from the code: code 24 shows picture
// 23.
const Item kPaint3[] = {
    {Part::Paint, 23, 1, false, 0, 0, 79},
    {Part::Paint, 24, 2, true, 100, 1, 23},
    {Part::Paint, 25, 3, true, 200, 1, 25},
    {Part::Paint, 26, 4, true, 300, 1, 26},
    {Part::Paint, 27, 5, true, 400, 5, 27},
    {Part::Paint, 28, 6, true, 500, 5, 28},
    {Part::Paint, 29, 7, true, 500, 9, 29},
    {Part::Paint, 67, 8, true, 500, 9, 67},
    {Part::Paint, 68, 9, true, 500, 17, 68},
    {Part::Paint, 69, 10, true, 500, 18, 69},
};
// Paint values run from 1 to 10 in each list, the numbers that have a row of their own in
// car_tables.
const Item kPaint4[] = {
    {Part::Paint, 30, 1, false, 0, 0, 79},
    {Part::Paint, 31, 2, true, 100, 1, 31},
    {Part::Paint, 32, 3, true, 200, 1, 32},
    {Part::Paint, 33, 4, true, 300, 1, 33},
    {Part::Paint, 34, 5, true, 400, 5, 34},
    {Part::Paint, 35, 6, true, 500, 5, 35},
    {Part::Paint, 36, 7, true, 500, 9, 36},
    {Part::Paint, 70, 8, true, 500, 9, 70},
    {Part::Paint, 71, 9, true, 500, 17, 71},
    {Part::Paint, 72, 10, true, 500, 18, 72},
};
// One table serves all four cars, so a change here reaches each of them.
const Item kTyres[] = {
    {Part::Tyre, 5, 1, false, 0, 0, 79},
    {Part::Tyre, 6, 2, true, 800, 2, 5},
    {Part::Tyre, 7, 3, true, 1000, 4, 7},
    {Part::Tyre, 8, 4, true, 1200, 8, 8},
    {Part::Tyre, 9, 5, true, 1500, 13, 9},
    {Part::Tyre, 96, 6, true, 1800, 14, 96},
    {Part::Tyre, 97, 7, true, 2000, 15, 97},
    {Part::Tyre, 98, 8, true, 2200, 16, 98},
    {Part::Tyre, 99, 9, true, 2500, 17, 99},
    {Part::Tyre, 100, 10, true, 2500, 18, 100},
};
// Values start at 0, one behind the position in the list. The first row's code of -1 is what gives
// it the bare name "color".
const Item kPatterns[] = {
    {Part::Pattern, -1, 0, false, 0, 0, 79},
    {Part::Pattern, 0, 1, true, 1000, 1, 0},
    {Part::Pattern, 1, 2, true, 1200, 3, 1},
    {Part::Pattern, 2, 3, true, 1500, 7, 2},
    {Part::Pattern, 3, 4, true, 1800, 12, 3},
    {Part::Pattern, 4, 5, true, 2000, 14, 4},
    {Part::Pattern, 91, 6, true, 2000, 15, 91},
    {Part::Pattern, 92, 7, true, 2000, 16, 92},
    {Part::Pattern, 93, 8, true, 2000, 17, 93},
    {Part::Pattern, 94, 9, true, 2000, 18, 94},
    {Part::Pattern, 95, 10, true, 2000, 19, 95},
};
// Rows are in order of level, which never falls within a list, here or in the other tables; codes
// need not be in order, as 38 before 37 shows.
const Item kOrnaments1[] = {
    {Part::Ornament, 38, 1, false, 0, 0, 79},
    {Part::Ornament, 37, 2, true, 500, 2, 37},
    {Part::Ornament, 73, 3, true, 550, 3, 73},
    {Part::Ornament, 74, 4, true, 600, 5, 74},
    {Part::Ornament, 75, 5, true, 650, 6, 75},
    {Part::Ornament, 39, 6, true, 800, 8, 39},
    {Part::Ornament, 40, 7, true, 900, 9, 40},
    {Part::Ornament, 41, 8, true, 1000, 9, 41},
    {Part::Ornament, 42, 9, true, 1200, 11, 42},
    {Part::Ornament, 43, 10, true, 1500, 16, 43},
    {Part::Ornament, 80, 11, true, 1800, 17, 80},
    {Part::Ornament, 81, 12, true, 2000, 18, 81},
    {Part::Ornament, 82, 13, true, 2500, 19, 82},
};
// Position and value part ways here: the eighth row has value 10 and the tenth has value 8, so the
// value cannot be computed from the index.
const Item kOrnaments2[] = {
    {Part::Ornament, 44, 1, false, 0, 0, 79},
    {Part::Ornament, 45, 2, true, 700, 6, 45},
    {Part::Ornament, 76, 3, true, 900, 9, 76},
    {Part::Ornament, 77, 4, true, 1200, 11, 77},
    {Part::Ornament, 46, 5, true, 1000, 16, 46},
    {Part::Ornament, 47, 6, true, 1500, 16, 47},
    {Part::Ornament, 48, 7, true, 2000, 16, 48},
    {Part::Ornament, 86, 10, true, 2200, 17, 86},
    {Part::Ornament, 87, 9, true, 2400, 18, 87},
    {Part::Ornament, 88, 8, true, 2600, 19, 88},
    {Part::Ornament, 89, 11, true, 2800, 20, 89},
    {Part::Ornament, 90, 12, true, 3000, 21, 90},
};
const Item kOrnaments3[] = {
    {Part::Ornament, 78, 1, false, 0, 0, 79},
    {Part::Ornament, 49, 2, true, 500, 6, 49},
    {Part::Ornament, 50, 3, true, 800, 9, 50},
    {Part::Ornament, 51, 4, true, 500, 11, 51},
    {Part::Ornament, 52, 5, true, 800, 16, 52},
    {Part::Ornament, 53, 6, true, 1000, 16, 53},
    {Part::Ornament, 54, 7, true, 1200, 16, 54},
    {Part::Ornament, 83, 8, true, 1500, 17, 83},
    {Part::Ornament, 84, 9, true, 1800, 18, 84},
    {Part::Ornament, 85, 10, true, 2000, 19, 85},
};
// The free row has value 0 here, not 1, and the priced ones run from 1 to 5, like the rows for car
// 4 in car_tables.
const Item kOrnaments4[] = {
    {Part::Ornament, 79, 0, false, 0, 0, 79},
    {Part::Ornament, 55, 1, true, 1000, 6, 55},
    {Part::Ornament, 56, 2, true, 1200, 9, 56},
    {Part::Ornament, 57, 3, true, 1500, 11, 57},
    {Part::Ornament, 58, 4, true, 1800, 16, 58},
    {Part::Ornament, 59, 5, true, 2000, 16, 59},
};

template <size_t N>
constexpr List listOf(const Item (&items)[N]) {
    return List{items, int(N)};
}

// Indexed by car - 1, as is kOrnaments, so the order must follow the car numbers.
const std::array<List, 4> kPaint = {listOf(kPaint1), listOf(kPaint2), listOf(kPaint3), listOf(kPaint4)};
const std::array<List, 4> kOrnaments = {listOf(kOrnaments1), listOf(kOrnaments2), listOf(kOrnaments3),
                                        listOf(kOrnaments4)};

const std::vector<Item>& everyItem() {
    // Filled once, on the first call; adding rows later could move the storage and break pointers
    // already handed out by the find functions.
    static const std::vector<Item> all = [] {
        std::vector<Item> rows;
        for (const List& l : {listOf(kPatterns), listOf(kTyres)}) rows.insert(rows.end(), l.begin(), l.end());
        for (const List& l : kPaint) rows.insert(rows.end(), l.begin(), l.end());
        for (const List& l : kOrnaments) rows.insert(rows.end(), l.begin(), l.end());
        return rows;
    }();
    return all;
}

}  // namespace

std::string Item::name() const { return code < 0 ? std::string("color") : "color" + std::to_string(code); }

List list(Part part, int car) {
    // Only paint and ornaments depend on the car: for car 0 they give an empty list, while tyres
    // and patterns still give theirs.
    const bool known = car >= 1 && car <= 4;
    switch (part) {
        case Part::Paint: return known ? kPaint[size_t(car - 1)] : List{};
        case Part::Tyre: return listOf(kTyres);
        case Part::Pattern: return listOf(kPatterns);
        case Part::Ornament: return known ? kOrnaments[size_t(car - 1)] : List{};
    }
    return List{};
}

List allItems() {
    const std::vector<Item>& all = everyItem();
    return List{all.data(), int(all.size())};
}

const Item* findByName(const std::string& name) {
    constexpr size_t kPrefix = 5;  // "color"
    if (name.compare(0, kPrefix, "color") != 0) return nullptr;
    if (name.size() == kPrefix) return findByCode(-1);
    // Digits only, no sign, no leading zero: "color06" or "color+6" name no item.
    const std::string digits = name.substr(kPrefix);
    // Three digits at most keep the code under 1000, so the sum below cannot overflow; "color0"
    // passes as the single digit 0.
    if (digits.size() > 3 || (digits.size() > 1 && digits[0] == '0')) return nullptr;
    int code = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return nullptr;
        code = code * 10 + (c - '0');
    }
    // "color79" has become 7, then 79. A number without a row, such as 101, gives null from the
    // search.
    return findByCode(code);
}

const Item* findByCode(int code) {
    for (const Item& item : allItems())
        if (item.code == code) return &item;
    return nullptr;
}

}  // namespace catalog
