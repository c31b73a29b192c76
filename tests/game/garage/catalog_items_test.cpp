// The one item table against the three ways the game reads it: the lists the catalog
// shows, the button names the menu handler looks up, and the barcodes a purchase applies.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "garage/CatalogItems.h"

using catalog::Part;

namespace {

// What a bought barcode puts on the car, written out independently of the table.
std::map<int, std::pair<Part, int>> purchaseApplies() {
    std::map<int, std::pair<Part, int>> m;
    // Each pair is written through operator[], so a barcode listed twice would silently keep only
    // its last value. The calls below name each barcode from 0 to 100 exactly once.
    auto rows = [&m](Part part, std::vector<std::pair<int, int>> pairs) {
        for (auto [barcode, value] : pairs) m[barcode] = {part, value};
    };
    rows(Part::Pattern, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {91, 6}, {92, 7}, {93, 8}, {94, 9}, {95, 10}});
    rows(Part::Tyre, {{5, 1}, {6, 2}, {7, 3}, {8, 4}, {9, 5}, {96, 6}, {97, 7}, {98, 8}, {99, 9}, {100, 10}});
    // The first car's range holds six paints and the other three hold seven: 10 to 15, 16 to 22,
    // 23 to 29 and 30 to 36. Values restart at 1 in each range, so barcode 16 gives 1 and barcode
    // 22 gives 7.
    for (int first : {10, 16, 23, 30}) {
        const int count = first == 10 ? 6 : 7;
        for (int i = 0; i < count; ++i) m[first + i] = {Part::Paint, i + 1};
    }
    // The later paints carry on where each range stopped. 60 to 63 go on from value 6 with 7 to
    // 10, while the other cars already have 7 and need three more each, such as 67, 68 and 69 for
    // 8, 9 and 10.
    rows(Part::Paint, {{60, 7}, {61, 8}, {62, 9}, {63, 10}, {64, 8}, {67, 8}, {70, 8}, {65, 9}, {68, 9}, {71, 9},
                       {66, 10}, {69, 10}, {72, 10}});
    // Ornament values are counted per car, one call for each, so a value means nothing without its
    // car: barcodes 38, 44, 78 and 55 all apply 1.
    rows(Part::Ornament, {{37, 2}, {38, 1}, {73, 3}, {74, 4}, {75, 5}, {39, 6}, {40, 7}, {41, 8}, {42, 9}, {43, 10},
                          {80, 11}, {81, 12}, {82, 13}});
    // From 86 to 88 the value falls from 10 to 8 while the barcode rises, and 89 and 90 then go on
    // with 11 and 12. No fixed offset turns a barcode into its value here.
    rows(Part::Ornament, {{44, 1}, {45, 2}, {76, 3}, {77, 4}, {46, 5}, {47, 6}, {48, 7}, {86, 10}, {87, 9}, {88, 8},
                          {89, 11}, {90, 12}});
    rows(Part::Ornament, {{78, 1}, {49, 2}, {50, 3}, {51, 4}, {52, 5}, {53, 6}, {54, 7}, {83, 8}, {84, 9}, {85, 10}});
    rows(Part::Ornament, {{79, 0}, {55, 1}, {56, 2}, {57, 3}, {58, 4}, {59, 5}});
    return m;
}

}  // namespace

// Compares in both directions: each table row is looked up in the map, then each map entry in the
// codes collected on the way. One pass alone would miss rows that exist on only one side.
TEST(CatalogItems, EveryPurchaseBarcodeAppliesTheValueOfItsMenuRowAndNoRowIsMissing) {
    const auto applies = purchaseApplies();
    std::set<int> codes;
    for (const catalog::Item& item : catalog::allItems()) {
        EXPECT_TRUE(codes.insert(item.code).second) << "two rows named " << item.name();
        if (item.code < 0) continue;  // the bare "color": no pattern, free
        auto it = applies.find(item.code);
        // Has to be an ASSERT, because the next two lines dereference the iterator.
        ASSERT_NE(it, applies.end()) << item.name() << " is not applied by a purchase";
        EXPECT_EQ(it->second.first, item.part) << item.name();
        EXPECT_EQ(it->second.second, item.value) << item.name();
    }
    for (const auto& [barcode, applied] : applies) EXPECT_TRUE(codes.count(barcode)) << barcode;
    // Car 2's last ornaments run backwards.
    EXPECT_EQ(catalog::findByCode(88)->value, 8);
    EXPECT_EQ(catalog::findByCode(86)->value, 10);
}

// Splits the rows by their sold flag. A free row still has a code for lookups, but its barcode()
// is -1: code 79 has price 0, so it must be on the free side.
TEST(CatalogItems, SoldRowsCarryTheirNameAsBarcodeAndFreeRowsNoPriceOrLevel) {
    for (const catalog::Item& item : catalog::allItems()) {
        SCOPED_TRACE(item.name());
        if (item.sold) {
            EXPECT_EQ(item.barcode(), item.code);
            EXPECT_EQ(item.name(), "color" + std::to_string(item.barcode()));
            EXPECT_GT(item.price, 0);
            EXPECT_GE(item.level, 1);
            // Compares addresses, not contents, so the lookup must hand back the table's own row
            // rather than a copy.
            EXPECT_EQ(catalog::findByName(item.name()), &item);
        } else {
            EXPECT_EQ(item.barcode(), -1);
            EXPECT_EQ(item.price, 0);
            EXPECT_EQ(item.level, 0);
        }
    }
}

TEST(CatalogItems, ListsInShowingOrder) {
    struct Case {
        Part part;
        int car;
        // Four parallel columns, where one index describes one row. The picture is not always the
        // code: each list opens with picture 79, and the second tyre, code 6, shows picture 5.
        std::vector<int> codes, pictures, prices, levels;
    };
    const Case cases[] = {
        {Part::Paint, 1, {10, 11, 12, 13, 14, 15, 60, 61, 62, 63}, {79, 11, 12, 13, 14, 15, 60, 61, 62, 63},
         {0, 100, 200, 300, 400, 500, 500, 500, 500, 500}, {0, 1, 1, 1, 5, 5, 9, 9, 17, 18}},
        {Part::Paint, 3, {23, 24, 25, 26, 27, 28, 29, 67, 68, 69}, {79, 23, 25, 26, 27, 28, 29, 67, 68, 69},
         {0, 100, 200, 300, 400, 500, 500, 500, 500, 500}, {0, 1, 1, 1, 5, 5, 9, 9, 17, 18}},
        {Part::Tyre, 2, {5, 6, 7, 8, 9, 96, 97, 98, 99, 100}, {79, 5, 7, 8, 9, 96, 97, 98, 99, 100},
         {0, 800, 1000, 1200, 1500, 1800, 2000, 2200, 2500, 2500}, {0, 2, 4, 8, 13, 14, 15, 16, 17, 18}},
        {Part::Pattern, 4, {-1, 0, 1, 2, 3, 4, 91, 92, 93, 94, 95}, {79, 0, 1, 2, 3, 4, 91, 92, 93, 94, 95},
         {0, 1000, 1200, 1500, 1800, 2000, 2000, 2000, 2000, 2000, 2000}, {0, 1, 3, 7, 12, 14, 15, 16, 17, 18, 19}},
        {Part::Ornament, 2, {44, 45, 76, 77, 46, 47, 48, 86, 87, 88, 89, 90}, {79, 45, 76, 77, 46, 47, 48, 86, 87, 88, 89, 90},
         {0, 700, 900, 1200, 1000, 1500, 2000, 2200, 2400, 2600, 2800, 3000}, {0, 6, 9, 11, 16, 16, 16, 17, 18, 19, 20, 21}},
        {Part::Ornament, 4, {79, 55, 56, 57, 58, 59}, {79, 55, 56, 57, 58, 59}, {0, 1000, 1200, 1500, 1800, 2000},
         {0, 6, 9, 11, 16, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("part " + std::to_string(int(c.part)) + " car " + std::to_string(c.car));
        std::vector<int> codes, pictures, prices, levels;
        for (const catalog::Item& item : catalog::list(c.part, c.car)) {
            EXPECT_EQ(item.part, c.part);
            codes.push_back(item.code);
            pictures.push_back(item.picture);
            prices.push_back(item.price);
            levels.push_back(item.level);
        }
        // Comparing whole vectors checks the length and the order together, so a swapped pair of
        // rows fails even when both rows are right.
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(pictures, c.pictures);
        EXPECT_EQ(prices, c.prices);
        EXPECT_EQ(levels, c.levels);
    }
    const int ornaments[] = {13, 12, 10, 6};
    for (int car = 1; car <= 4; ++car) {
        EXPECT_EQ(catalog::list(Part::Ornament, car).count, ornaments[car - 1]);
        EXPECT_EQ(catalog::list(Part::Paint, car).count, 10);
    }
    // Car numbers outside 1 to 4 give empty paint and ornament lists. Tyres are the same for each
    // car, so their list keeps its ten rows.
    for (int car : {0, 5, -1}) {
        EXPECT_TRUE(catalog::list(Part::Paint, car).empty());
        EXPECT_TRUE(catalog::list(Part::Ornament, car).empty());
        EXPECT_EQ(catalog::list(Part::Tyre, car).count, 10);
    }
}

// The refused names include ones a lenient number parser would accept, such as "color05",
// "color+5" and "color5x". "color-1" is refused although -1 is the code of the bare "color", and
// "color200" is well formed but no row has that code.
TEST(CatalogItems, NamesMatchOnlyWhole) {
    EXPECT_EQ(catalog::findByName("color")->value, 0);
    EXPECT_EQ(catalog::findByName("color100")->value, 10);
    for (const char* name : {"", "colo", "Color5", "color5 ", " color5", "color05", "color+5", "color-1", "color200",
                             "color1000", "color5x", "scView"})
        EXPECT_EQ(catalog::findByName(name), nullptr) << name;
}
