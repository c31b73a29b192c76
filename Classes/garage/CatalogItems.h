// The decoration catalog's items as data: one row per item button, read by the catalog's
// lists, by the menu handler (which applies or offers an item by its button name) and by
// the purchase (which applies a bought item by its barcode).
//
// Every button is named "color" followed by the number of its ownership entry (the
// no-pattern item is named just "color"). Sold rows carry a price and a minimum level; free
// rows never consult the ownership table, but their number still names them and a purchase
// of that number applies the same value.
#pragma once

#include <string>

namespace catalog {

/// The four categories, in tab order.
enum class Part { Paint = 0, Tyre = 1, Pattern = 2, Ornament = 3 };
constexpr int kParts = 4;

struct Item {
    Part part;
    /// The number in the button name (-1 for the bare "color"); the barcode when sold.
    int code;
    /// The value the item gives its part.
    int value;
    bool sold;
    int price;  // coins, 0 when free
    int level;  // minimum player level, 0 when free
    /// N of the picture frame "decorationN.png".
    int picture;

    /// "color" followed by the code.
    std::string name() const;
    /// The ownership entry and price of a sold item, -1 for a free one.
    int barcode() const { return sold ? code : -1; }
};

/// One list of items, top first.
struct List {
    const Item* items = nullptr;
    int count = 0;
    const Item* begin() const { return items; }
    const Item* end() const { return items + count; }
    bool empty() const { return count == 0; }
};

/// The list of a category as the garage with car `car` shows it. Paint and ornaments have
/// a set per car (1 to 4); another car number gives an empty list for them.
List list(Part part, int car);

/// Every row of every list (all cars), for lookups and checks.
List allItems();

/// The row whose button is named `name` (exact, whole name), or null.
const Item* findByName(const std::string& name);
/// The row whose name carries `code`, or null. Codes are unique across all lists.
const Item* findByCode(int code);

}  // namespace catalog
