/*
 * Answers questions about a car from three constant tables. Ornaments are found by scanning rows
 * for a car and a number range, while layouts and paints are indexed directly with car - 1, so
 * their row and column order is fixed by the car numbers. Car numbers are checked before indexing,
 * and an unknown one yields a default instead of a read outside the table.
 */
#include "garage/CarTables.h"

#include <iterator>

using engine::Color3B;
using engine::Vec2;

namespace car_tables {

namespace {

// A car's ranges do not overlap, so the order of its rows does not matter.
struct OrnamentRow {
    int car;
    int from, to;  // ornament numbers, inclusive
    Vec2 position;
    int z;
};

// Rows not listed (ornament 0 and numbers past a car's set, car 3's 7) are not placed
// and stand behind the body.
constexpr OrnamentRow kOrnaments[] = {
    {1, 1, 5, {270, -31}, 10},    {1, 6, 7, {-100, -100}, -1}, {1, 8, 9, {-300, 100}, -1},
    {1, 10, 10, {30, 145}, -1},   {1, 11, 11, {-290, 100}, 10}, {1, 12, 12, {-257, 152}, 10},
    {1, 13, 13, {-265, 125}, 10},

    {2, 1, 4, {300, -65}, 10},    {2, 5, 7, {-350, 0}, -1},     {2, 8, 8, {-60, 95}, 10},
    {2, 9, 9, {-148, 86}, 10},    {2, 10, 10, {-70, -4}, 10},   {2, 11, 11, {-140, 25}, 10},
    {2, 12, 12, {-155, 33}, 10},

    {3, 1, 2, {330, 23}, 10},     {3, 3, 4, {-360, -60}, -1},   {3, 5, 5, {-35, -190}, -1},
    {3, 6, 6, {95, 115}, -1},     {3, 8, 8, {-43, -170}, 10},   {3, 9, 9, {-280, -20}, 10},
    {3, 10, 10, {-305, -24}, 10},

    {4, 1, 3, {-288, -85}, -1},   {4, 4, 5, {2, 35}, -1},
};

// Each hidden range covers the ornament rows that share the bumper's position, such as 1 to 5 at
// (270, -31) on car 1, so change both tables together. Car 4's range, 0 to -1, is empty.
constexpr CarLayout kLayouts[kCars] = {
    {{-213, -95}, {195, -95}, {-352, -121}, {0.5f, 0.33f}, "zhuangshi_1_1_1.png", {270, -31}, 1, 5},
    {{-200, -170}, {210, -170}, {-333, -180}, {0.5f, 0.44f}, "zhuangshi_2_1_1.png", {300, -65}, 1, 4},
    {{-210, -185}, {200, -185}, {-350, -180}, {0.5f, 0.46f}, "zhuangshi_3_1_1.png", {330, 23}, 1, 2},
    {{-190, -75}, {215, -75}, {-393, -108}, {0.5f, 0.3f}, nullptr, {0, 0}, 0, -1},
};

// Paint colours: one row per paint number 1 to 10, then the row for any other number;
// one column per car.
constexpr Color3B kPaints[11][kCars] = {
    {{183, 31, 215}, {240, 51, 100}, {253, 66, 28}, {0, 72, 255}},
    {{228, 164, 43}, {31, 117, 215}, {228, 115, 43}, {248, 38, 138}},
    {{26, 181, 93}, {236, 119, 65}, {255, 194, 56}, {247, 192, 23}},
    {{232, 48, 158}, {205, 63, 217}, {14, 187, 200}, {26, 181, 93}},
    {{31, 117, 215}, {26, 181, 93}, {223, 68, 176}, {183, 31, 215}},
    {{138, 152, 208}, {228, 164, 43}, {20, 129, 255}, {255, 151, 31}},
    {{240, 51, 100}, {228, 48, 158}, {199, 208, 120}, {34, 137, 242}},
    {{228, 164, 43}, {199, 208, 120}, {138, 152, 208}, {199, 208, 120}},
    {{253, 66, 28}, {138, 152, 208}, {26, 181, 93}, {31, 117, 215}},
    {{20, 129, 255}, {228, 164, 43}, {0, 72, 255}, {253, 66, 28}},
    {{183, 31, 215}, {240, 51, 100}, {253, 66, 28}, {248, 38, 138}},
};

}  // namespace

// Car 2 with ornament 6 falls in the row 5 to 7 and gives (-350, 0) at z -1.
OrnamentPlace ornamentPlace(int car, int ornament) {
    for (const auto& row : kOrnaments)
        if (row.car == car && ornament >= row.from && ornament <= row.to) return {true, row.position, row.z};
    return {};
}

const CarLayout* carLayout(int car) { return car >= 1 && car <= kCars ? &kLayouts[car - 1] : nullptr; }

bool bumperHidden(int car, int ornament) {
    const CarLayout* layout = carLayout(car);
    return layout && layout->bumperFrame && ornament >= layout->bumperHiddenFrom && ornament <= layout->bumperHiddenTo;
}

Color3B paintColour(int car, int paint) {
    if (car < 1 || car > kCars) return Color3B(0, 0, 0);
    // Paint 10 reads row 9, while 0 or 11 reads row 10, which repeats paint 1 for cars 1 to 3 and
    // paint 2 for car 4.
    const int row = paint >= 1 && paint <= 10 ? paint - 1 : 10;
    return kPaints[row][car - 1];
}

}  // namespace car_tables
