// menu_callBack, the item buttons' handler: only the end of a touch on a known name counts,
// the gate and "already on the car" stop it, owned and free items are applied with their
// marker, unowned ones are offered with their row's barcode, price and level.
#include "CatalogFixture.h"

using namespace engine;
using Type = ui::Widget::TouchEventType;

namespace {

class Menu : public CatalogFixture {};

TEST_F(Menu, OnlyTheEndOfATouchApplies) {
    // The number is the item's barcode and not its paint number: color11 is paint 2, and color10
    // is paint 1, which the car starts with.
    own({11});
    GameScene* g = runGarage();
    for (Type type : {Type::BEGAN, Type::MOVED, Type::CANCELED}) {
        press(g, 1, "color11", type);
        EXPECT_EQ(data()->getCarColorSc1(), 1) << int(type);
    }
    press(g, 1, "color11");
    EXPECT_EQ(data()->getCarColorSc1(), 2);
    // The marker has to move together with the record, so both are checked.
    EXPECT_EQ(markedItem(g, 1), item(g, 1, "color11"));
}

TEST_F(Menu, NamesOutsideTheTableAndSendersThatAreNoNodeDoNothing) {
    own({11});
    GameScene* g = runGarage();
    // The match is exact. A trailing space, a capital letter or a leading zero is enough to miss,
    // even where the digits would still read as 11. Since 11 is owned, a looser match would show
    // up as a changed paint.
    for (const char* name : {"color11 ", "Color11", "color011", "scView", ""}) {
        ui::Button* stray = ui::Button::create();
        stray->setName(name);
        g->menu_callBack(stray, Type::ENDED);
    }
    // A null sender has to be turned away before its name is read.
    g->menu_callBack(nullptr, Type::ENDED);
    EXPECT_EQ(data()->getCarColorSc1(), 1);
    EXPECT_EQ(g->getOfferSlot(), nullptr);
    EXPECT_EQ(markedItem(g, 1), item(g, 1, "color10"));
}

TEST_F(Menu, AClosedGateIgnoresOwnedAndUnownedItems) {
    own({11});
    GameScene* g = runGarage();
    // With the gate closed, the owned item is not applied, and the unowned one brings up neither
    // an offer nor a shortfall notice.
    data()->setButtonTouch(false);
    press(g, 1, "color11");
    press(g, 1, "color12");
    EXPECT_EQ(data()->getCarColorSc1(), 1);
    EXPECT_EQ(g->getOfferSlot(), nullptr);
    EXPECT_EQ(g->getShortfallSlot(), nullptr);
}

TEST_F(Menu, TheItemAlreadyOnTheCarDoesNothingEvenWhenNotOwned) {
    struct Case {
        int car, paint, pattern, ornament;
        int tab;
        const char* name;
    };
    // None of these items is bought, so the "already on the car" check must come before the
    // ownership check. Otherwise color12 and color88 would be offered for sale.
    const Case cases[] = {
        {1, 3, 0, 1, 1, "color12"},  // paint 3, never bought
        {1, 1, 0, 1, 3, "color"},    // no pattern
        {4, 1, 0, 0, 4, "color79"},  // no ornament
        {2, 1, 0, 8, 4, "color88"},  // ornament 8, never bought
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data()->setCarNum(c.car);
        data()->setCarColorSc1(c.paint);
        data()->setHuaWen(c.pattern);
        data()->setZhuangShi(c.ornament);
        // Each case starts a new garage after the record is written, so that the car and its
        // markers match that record.
        GameScene* g = runGarage();
        Node* marked = markedItem(g, c.tab);
        // A refit adds a shine to the car node, so an unchanged child count shows that none took
        // place.
        const size_t carChildren = g->getCarNode()->getChildrenCount();
        press(g, c.tab, c.name);
        EXPECT_EQ(g->getOfferSlot(), nullptr);
        EXPECT_EQ(markedItem(g, c.tab), marked);
        EXPECT_EQ(g->getCarNode()->getChildrenCount(), carChildren);  // no shine: no refit
        EXPECT_EQ(data()->getCarColorSc1(), c.paint);
        EXPECT_EQ(data()->getZhuangShi(), c.ornament);
    }
}

TEST_F(Menu, FreeAndOwnedItemsGoOnTheCarWithTheirMarker) {
    // Pattern, ornament and tire start on values other than the ones pressed below, so every press
    // has a visible effect.
    own({1});
    data()->setHuaWen(2);
    data()->setZhuangShi(3);
    data()->setTire(4);
    GameScene* g = runGarage();
    press(g, 3, "color");  // removes the pattern
    EXPECT_EQ(data()->getHuaWen(), 0);
    EXPECT_EQ(markedItem(g, 3), item(g, 3, "color"));
    press(g, 4, "color38");  // free although its entry is not owned
    EXPECT_EQ(data()->getZhuangShi(), 1);
    EXPECT_EQ(markedItem(g, 4), item(g, 4, "color38"));
    press(g, 2, "color5");
    EXPECT_EQ(data()->getTire(), 1);
    press(g, 3, "color1");  // bought earlier
    EXPECT_EQ(data()->getHuaWen(), 2);
    EXPECT_EQ(g->getOfferSlot(), nullptr);
    // The tab has one marker, which moves. The second check makes sure the "no pattern" item does
    // not keep its image after color1 is chosen.
    EXPECT_EQ(g->getSelectionMarker(3)->getParent(), item(g, 3, "color1"));
    EXPECT_EQ(childShowing(item(g, 3, "color"), "zhuangshi_anniu_5_4.png"), nullptr);
}

TEST_F(Menu, AnUnownedItemIsOfferedWithItsRowsBarcodePriceAndLevel) {
    struct Case {
        int car, tab;
        const char* name;
        int barcode, price, level;
    };
    const Case cases[] = {
        {1, 1, "color62", 62, 500, 17},
        {1, 2, "color100", 100, 2500, 18},
        {2, 4, "color88", 88, 2600, 19},
        {3, 3, "color95", 95, 2000, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data()->setCarNum(c.car);
        // Coins and level are set to exactly what the row asks for, so both limits include their
        // own value. For color62, 500 coins at level 17 get the offer, while level 16 gets the
        // notice.
        data()->setTotalMoney(c.price);
        data()->setLevelNum(c.level);
        GameScene* g = runGarage();
        press(g, c.tab, c.name);
        ASSERT_NE(g->getOfferSlot(), nullptr);
        EXPECT_EQ(data()->getBuyBarcode(), c.barcode);
        EXPECT_EQ(data()->getBuyMoney(), c.price);
        EXPECT_NE(findIn(g->getOfferSlot(), "decoration" + std::to_string(c.barcode) + ".png"), nullptr);
        // An open offer closes the gate, so other items cannot be pressed behind it.
        EXPECT_FALSE(data()->getButtonTouch());
        // One level lower: the level notice instead, nothing pending.
        data()->setLevelNum(c.level - 1);
        // A value that no item has. If it is still there afterwards, the level notice wrote no
        // purchase into the record.
        data()->setBuyBarcode(-7);
        g = runGarage();
        press(g, c.tab, c.name);
        EXPECT_NE(findIn(g->getOfferSlot(), "tankuang_2_11.png"), nullptr);
        EXPECT_EQ(data()->getBuyBarcode(), -7);
    }
}

}  // namespace
