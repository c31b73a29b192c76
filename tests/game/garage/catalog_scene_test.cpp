// The catalog as the garage builds it: the lists, tags, badges and markers that follow the
// record and the ownership table, the tabs with real touches, taps and drags on a shown
// list, and the refits that redraw one part of the car.
#include "CatalogFixture.h"

#include "engine/core/Director.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/input/NotificationCenter.h"
#include "gui/Common.h"
#include "gui/MySprite.h"

using namespace engine;
using Type = ui::Widget::TouchEventType;

namespace {

// Each test writes what the build will read (car, ornament, station, level, owned barcodes), then
// calls runGarage() and checks the nodes of the scene it returns. The order matters: tags, badges
// and markers are settled while the lists are built, so a later change to the record shows only
// after a press or another build. Buttons are looked up by list number and name. CatalogTabs
// starts at the wash bay, where taps can reach the tabs, and Refit fits ornaments and other parts
// and compares the car with what a rebuild would draw.
class Catalog : public CatalogFixture {};

// Keeps the order of the buttons, so front() and back() give the first and last item of a list.
std::vector<std::string> names(const std::vector<ui::Button*>& buttons) {
    std::vector<std::string> out;
    for (auto* b : buttons) out.push_back(b->getName());
    return out;
}

TEST_F(Catalog, FreshCarOneShowsThePaintListWithItsMarkerPriceTagsAndLockBadges) {
    GameScene* g = runGarage();
    ui::ScrollView* paint = g->getCatalogList(1);
    ASSERT_NE(paint, nullptr);
    // The position is in the strip's coordinates. At the wash bay the main layer stands one screen
    // to the left, so x = 1.13 appears at 0.13 of the screen's width.
    EXPECT_EQ(paint->getPosition(), perVec2(1.13f, 0.49f));
    const auto buttons = items(g, 1);
    // Stops the test here on a mismatch, because the two tables below hold ten entries each and
    // are read by button position.
    ASSERT_EQ(buttons.size(), 10u);
    EXPECT_EQ(markedItem(g, 1), buttons[0]);
    const char* prices[] = {"", "100", "200", "300", "400", "500", "500", "500", "500", "500"};
    const char* badges[] = {"", "", "", "", "5", "5", "9", "9", "17", "18"};
    for (size_t p = 0; p < buttons.size(); ++p) {
        SCOPED_TRACE(buttons[p]->getName());
        EXPECT_EQ(priceOf(buttons[p]), prices[p]);
        EXPECT_EQ(badgeOf(buttons[p]), badges[p]);
    }
    // Tags and badges carry the barcode as their node tag; the tags are listed in order.
    EXPECT_EQ(childShowing(buttons[9], "suo_2.png")->getTag(), 63);
    EXPECT_EQ(childShowing(buttons[9], "suo_5.png")->getTag(), 63);
    EXPECT_EQ(g->getPriceTags().front()->getTag(), 0);  // the pattern list is built first
}

TEST_F(Catalog, EveryListMarksTheItemOnTheCar) {
    struct Case {
        // The ornament is the value kept in the record, not a place in the list: for car 2, value
        // 10 is at position 8 and value 8 at position 10.
        int car, ornament;
        const char* tyre;
        const char* pattern;
        const char* ornamentItem;
    };
    const Case cases[] = {
        {1, 1, "color5", "color", "color38"},
        {4, 0, "color5", "color", "color79"},
        {2, 10, "color5", "color", "color86"},  // position 8: car 2's items run backwards
        {2, 8, "color5", "color", "color88"},   // position 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("car " + std::to_string(c.car) + " ornament " + std::to_string(c.ornament));
        data()->setCarNum(c.car);
        data()->setZhuangShi(c.ornament);
        GameScene* g = runGarage();
        EXPECT_EQ(markedItem(g, 2), item(g, 2, c.tyre));
        EXPECT_EQ(markedItem(g, 3), item(g, 3, c.pattern));
        EXPECT_EQ(markedItem(g, 4), item(g, 4, c.ornamentItem));
        // Two null pointers would have compared equal in the checks above, so this proves the item
        // exists before the next line uses it.
        ASSERT_NE(markedItem(g, 4), nullptr);
        // Ornaments 8 and 10 are put on through the record without being owned, so their buttons
        // keep the price tag and the lock badge beside the marker.
        EXPECT_EQ(markedItem(g, 4)->getChildrenCount(), c.ornament <= 1 ? 1u : 3u);  // marker (+ tag, badge)
    }
    // The marker sits at the item's centre, scaled 0.8.
    GameScene* g = runGarage();
    Sprite* marker = g->getSelectionMarker(1);
    EXPECT_EQ(marker->getResourceName(), "zhuangshi_anniu_5_4.png");
    EXPECT_EQ(marker->getPosition(), perVec2(0.5f, 0.5f, marker->getParent()));
    EXPECT_FLOAT_EQ(marker->getScale(), 0.8f);
}

TEST_F(Catalog, FourListsOfFortyFourButtonsPlacedInTheirPanel) {
    GameScene* g = runGarage();
    const size_t counts[] = {10, 10, 11, 13};
    size_t total = 0;
    for (int tab = 1; tab <= 4; ++tab) {
        SCOPED_TRACE(tab);
        ui::ScrollView* list = g->getCatalogList(tab);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getName(), "scView");
        EXPECT_EQ(list->getLocalZOrder(), 9);
        EXPECT_EQ(list->getParent(), g->getMainLayer());
        EXPECT_EQ(list->getContentSize(), Size(100, 415));
        EXPECT_TRUE(list->isBounceEnabled());
        // Only the paint list is in place after a build. The others are parked two screens left
        // and two down: (1.13 - 2, 0.49 - 2) gives the (-0.87, -1.51) that the tab tests expect.
        EXPECT_EQ(list->getPosition(), tab == 1 ? perVec2(1.13f, 0.49f) : perVec2(1.13f - 2.f, 0.49f - 2.f));
        const auto buttons = items(g, tab);
        ASSERT_EQ(buttons.size(), counts[tab - 1]);
        total += buttons.size();
        const float n = float(buttons.size());
        // One row is a quarter of the visible height, 415 / 4 = 103.75, so four items show at a
        // time. Ten paints make an inner height of 1037.5.
        EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, 103.75f * n);
        for (size_t p = 0; p < buttons.size(); ++p) {
            // Rows run down from the top, one row height apart. In a list of ten, item 0 stands at
            // 0.992 * 1037.5 = 1029.2 and item 1 at 925.45.
            EXPECT_FLOAT_EQ(buttons[p]->getPositionY(), (0.992f - float(p) / n) * 103.75f * n);
            EXPECT_FLOAT_EQ(buttons[p]->getPositionX(), 50.f);
            EXPECT_FLOAT_EQ(buttons[p]->getScale(), 1.25f);
        }
    }
    EXPECT_EQ(total, 44u);
    EXPECT_EQ(names(items(g, 3)).front(), "color");
    EXPECT_EQ(names(items(g, 4)).back(), "color82");
    EXPECT_TRUE(missingResources().empty());
}

TEST_F(Catalog, BuildingTheCatalogAgainReplacesItWhole) {
    GameScene* g = runGarage();
    // Counted before the second build: lists left behind by the first one would raise the number.
    const size_t children = g->getMainLayer()->getChildrenCount();
    g->decorationFigure();
    EXPECT_EQ(g->getMainLayer()->getChildrenCount(), children);
    EXPECT_EQ(g->getMainLayer()->getChildByName("scView") != nullptr, true);
    // 44 buttons less four, because the paint, tyre, pattern and ornament already on a fresh car
    // carry no tag. Tags kept from the first build would make it 80.
    EXPECT_EQ(g->getPriceTags().size(), 40u);
    EXPECT_EQ(items(g, 4).size(), 13u);
    EXPECT_EQ(markedItem(g, 1), item(g, 1, "color10"));
}

class CatalogTabs : public Catalog {
protected:
    void SetUp() override {
        Catalog::SetUp();
        data()->setHomePageNum(3);  // the wash bay: the tabs stand at the screen's left edge
    }
    // Tabs count from 1 and go down the screen in steps of 0.14 of its height: tab 1 is tapped at
    // 0.69 and tab 3 at 0.41.
    void tapTab(int n) { driver->tap(at(0.01f, 0.69f - 0.14f * float(n - 1))); }
    static std::vector<std::string> tabFrames(GameScene* g) {
        std::vector<std::string> out;
        for (int n = 1; n <= 4; ++n) out.push_back(g->getCatalogTab(n)->getResourceName());
        return out;
    }
};

TEST_F(CatalogTabs, ATabMovesItsListInAndParksTheOthersWhichKeepTheirOffsets) {
    GameScene* g = runGarage();
    ui::ScrollView* paint = g->getCatalogList(1);
    // Lies inside the list's scroll range of -622.5 to 0, so no bound has to correct it and the
    // offset can be compared exactly after the list has been parked and brought back.
    paint->setInnerContainerPosition(Vec2(0, -300));
    // The selected tab is told by its frame, which has an extra _1 at the end of the name.
    // Checking all four frames also shows that the tab left behind was reset.
    const std::vector<std::string> opening = {"zhuangshi_anniu_1_1.png", "zhuangshi_anniu_2.png", "zhuangshi_anniu_3.png",
                                              "zhuangshi_anniu_4.png"};
    EXPECT_EQ(tabFrames(g), opening);
    tapTab(3);
    EXPECT_EQ(data()->getButton(), 3);
    EXPECT_EQ(g->getCatalogList(3)->getPosition(), perVec2(1.13f, 0.49f));
    EXPECT_EQ(paint->getPosition(), perVec2(-0.87f, -1.51f));
    EXPECT_EQ(tabFrames(g), (std::vector<std::string>{"zhuangshi_anniu_1.png", "zhuangshi_anniu_2.png",
                                                      "zhuangshi_anniu_3_1.png", "zhuangshi_anniu_4.png"}));
    tapTab(1);
    EXPECT_EQ(paint->getPosition(), perVec2(1.13f, 0.49f));
    EXPECT_EQ(paint->getInnerContainerPosition(), Vec2(0, -300));
    EXPECT_EQ(g->getCatalogList(1), paint);  // moved, not rebuilt
    EXPECT_EQ(tabFrames(g), opening);
}

TEST_F(CatalogTabs, TheSelectedTabOrAnyTabWhileTheGateIsClosedChangesNothing) {
    GameScene* g = runGarage();
    const auto before = tabFrames(g);
    tapTab(1);  // already selected
    EXPECT_EQ(tabFrames(g), before);
    EXPECT_EQ(data()->getButton(), 1);
    // Has to come after runGarage(), since building the garage opens the gate again.
    data()->setButtonTouch(false);
    tapTab(2);
    EXPECT_EQ(tabFrames(g), before);
    EXPECT_EQ(data()->getButton(), 1);
    EXPECT_EQ(g->getCatalogList(2)->getPosition(), perVec2(-0.87f, -1.51f));
}

TEST_F(Catalog, LockBadgesStayUntilTheNextBuildAfterALevelUp) {
    GameScene* g = runGarage();
    // Changes the record only; the badges on the scene already built keep the state they were
    // given.
    data()->setLevelNum(9);
    EXPECT_EQ(badgeOf(item(g, 1, "color14")), "5");
    EXPECT_EQ(badgeOf(item(g, 1, "color61")), "9");
    g = runGarage();
    EXPECT_EQ(badgeOf(item(g, 1, "color14")), "");
    // Reaching the badge's number is enough: at level 9 the badge 9 is gone, while 17 stays.
    EXPECT_EQ(badgeOf(item(g, 1, "color61")), "");
    EXPECT_EQ(badgeOf(item(g, 1, "color62")), "17");
    // A level lifts the lock but does not buy the item, so the price remains.
    EXPECT_EQ(priceOf(item(g, 1, "color61")), "500");
}

TEST_F(Catalog, OwnedItemsCarryNoTagAndFreeItemsNever) {
    // Barcode 100 is the first one read from the second stored ownership list, so this covers both
    // lists.
    own({11, 37, 100});
    GameScene* g = runGarage();
    EXPECT_EQ(priceOf(item(g, 1, "color11")), "");
    EXPECT_EQ(priceOf(item(g, 1, "color12")), "200");
    EXPECT_EQ(priceOf(item(g, 2, "color100")), "");
    EXPECT_EQ(priceOf(item(g, 4, "color37")), "");
    EXPECT_EQ(priceOf(item(g, 3, "color")), "");
    EXPECT_EQ(priceOf(item(g, 4, "color38")), "");  // free although its entry is not owned
}

// --- a shown list: taps apply, drags scroll

TEST_F(Catalog, ATapOnAShownItemAppliesItAndADragScrollsWithoutApplying) {
    // All three are owned so that a tap applies the paint at once, with no purchase in between.
    own({11, 12, 13});
    data()->setHomePageNum(3);
    GameScene* g = runGarage();
    ui::ScrollView* paint = g->getCatalogList(1);
    ASSERT_TRUE(driver->tapNode(item(g, 1, "color11")));
    EXPECT_EQ(data()->getCarColorSc1(), 2);
    EXPECT_EQ(markedItem(g, 1), item(g, 1, "color11"));

    const Vec2 start = paint->getInnerContainerPosition();
    // The drag starts on an owned item that is not on the car. If its release counted as a tap,
    // the paint would change and the checks below would fail.
    const Vec2 from = HeadlessDriver::centerOf(item(g, 1, "color12"));
    driver->drag(from, from + Vec2(0, 120), 30);  // slow: no fling
    driver->step(60);
    EXPECT_EQ(data()->getCarColorSc1(), 2);
    EXPECT_GT(paint->getInnerContainerPosition().y, start.y + 50.f);
    EXPECT_EQ(markedItem(g, 1), item(g, 1, "color11"));
}

TEST_F(Catalog, AFastDragFlingsTheListOnWhichStopsInsideItsBounds) {
    data()->setHomePageNum(3);
    GameScene* g = runGarage();
    ui::ScrollView* paint = g->getCatalogList(1);
    const Vec2 from = HeadlessDriver::centerOf(item(g, 1, "color12"));
    // Covers 90 in 3 steps, 30 a step, against 4 a step in the slow drag above; that speed is what
    // sets the list flinging.
    driver->drag(from, from + Vec2(0, 90), 3);
    const float released = paint->getInnerContainerPosition().y;
    EXPECT_TRUE(paint->isFlinging());
    driver->step(10);
    EXPECT_GT(paint->getInnerContainerPosition().y, released);
    driver->advance(5.f);
    EXPECT_FALSE(paint->isFlinging());
    // The lowest offset, which shows the first item: 415 - 1037.5 = -622.5. At 0 the list stands
    // at its end. The 0.01 in the checks allows for rounding.
    const float top = 415.f - paint->getInnerContainerSize().height;
    EXPECT_GE(paint->getInnerContainerPosition().y, top - 0.01f);
    EXPECT_LE(paint->getInnerContainerPosition().y, 0.01f);
    EXPECT_EQ(data()->getCarColorSc1(), 1);
}

// --- refits

class Refit : public Catalog {
protected:
    // Fits ornament `to` through its item (owned) after building car `car` with `from`.
    GameScene* fitOrnament(int car, int from, const char* item, std::initializer_list<int> owned) {
        own(owned);
        data()->setCarNum(car);
        data()->setZhuangShi(from);
        GameScene* g = runGarage();
        press(g, 4, item);
        return g;
    }
    // Counts only particle systems that hang directly on the car node at depth 15, so other
    // children and particles at other depths are left out.
    static size_t shines(GameScene* g) {
        size_t n = 0;
        for (Node* child : g->getCarNode()->getChildren())
            if (dynamic_cast<ParticleSystem*>(child) && child->getLocalZOrder() == 15) ++n;
        return n;
    }
};

// Every ornament of every car, fitted in the garage, stands where the next build of the car
// puts it: the same place, depth and bumper, so nothing jumps when the app comes back from
// the background. Car 3's ornament 3 (a ladder at the tail) stands behind the body at
// (-360, -60) with the bumper shown, as the car's build and the other scenes draw it.
TEST_F(Refit, AFittedOrnamentStandsWhereTheNextBuildOfTheCarPutsIt) {
    struct Placed {
        Vec2 position;
        int z, bumper;  // bumper -1: the car has none
    };
    auto placed = [](GameScene* g) {
        return Placed{g->getOrnament()->getPosition(), g->getOrnament()->getLocalZOrder(),
                      g->getBumper() ? int(g->getBumper()->getOpacity()) : -1};
    };
    for (int car = 1; car <= 4; ++car) {
        const catalog::List items = catalog::list(catalog::Part::Ornament, car);
        std::vector<int> owned;
        for (const catalog::Item& item : items)
            if (item.sold) owned.push_back(item.code);
        own(owned);
        data()->setCarNum(car);
        // Starts from the first ornament in the list, which the loop then skips; each later one is
        // fitted over the one before it.
        data()->setZhuangShi(items.begin()->value);
        GameScene* g = runGarage();
        for (const catalog::Item& item : items) {
            SCOPED_TRACE(testing::Message() << "car " << car << ", ornament " << item.value);
            if (item.value == data()->getZhuangShi()) continue;  // already on: nothing to fit
            press(g, 4, item.name());
            // Without this stop, a press that had no effect would compare the old ornament with
            // its own rebuild and pass.
            ASSERT_EQ(data()->getZhuangShi(), item.value);
            // Copied as plain values, because the rebuild destroys the car node and the nodes read
            // here go with it.
            const Placed fitted = placed(g);
            NotificationCenter::getInstance()->postNotification("resumeClip");
            // The notification drops the car at once but the new one is built in a later frame;
            // until then getCarNode() is null.
            driver->step(2);
            const Placed built = placed(g);
            EXPECT_EQ(fitted.position, built.position);
            EXPECT_EQ(fitted.z, built.z);
            EXPECT_EQ(fitted.bumper, built.bumper);
            if (car == 3 && item.value == 3) {
                EXPECT_EQ(fitted.position, Vec2(-360, -60));
                EXPECT_EQ(fitted.z, -1);
                EXPECT_EQ(fitted.bumper, 255);
            }
        }
    }
    // The frame's tests count the rebuild's log line in a process that may run them later.
    logging::clear();
}

TEST_F(Refit, CarOnesOrnamentSixGoesBehindAndTheBumperShowsAgain) {
    GameScene* g = fitOrnament(1, 1, "color39", {39});
    EXPECT_EQ(g->getOrnament()->getPosition(), Vec2(-100, -100));
    EXPECT_EQ(g->getOrnament()->getLocalZOrder(), -1);
    EXPECT_EQ(g->getBumper()->getOpacity(), 255);
}

TEST_F(Refit, CarTwosTurningPartsComeWithNineAndGoWithEveryOtherOrnament) {
    // Building with 9 first puts the four turning parts on the car, so their absence afterwards
    // shows that fitting 8 removed them.
    GameScene* g = fitOrnament(2, 9, "color88", {88, 87, 86});
    ASSERT_EQ(data()->getZhuangShi(), 8);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g->getOrnamentPart(i), nullptr) << i;
    EXPECT_EQ(g->getBumper()->getOpacity(), 255);
    EXPECT_EQ(g->getOrnament()->getPosition(), Vec2(-60, 95));
    EXPECT_EQ(g->getOrnament()->getAnchorPoint(), Vec2(0.5f, 0.5f));

    press(g, 4, "color87");  // 9: four parts that turn once, the ornament itself still
    for (int i = 0; i < 4; ++i) ASSERT_NE(g->getOrnamentPart(i), nullptr) << i;
    EXPECT_EQ(g->getOrnamentPart(0)->getParent(), g->getOrnament());
    EXPECT_EQ(g->getOrnament()->getNumberOfRunningActions(), 0);
    EXPECT_GT(g->getOrnamentPart(0)->getNumberOfRunningActions(), 0);

    press(g, 4, "color86");  // 10: rocking, parts gone
    EXPECT_EQ(g->getOrnamentPart(0), nullptr);
    // The rocking ornament turns about a point near its foot, not its centre, so the anchor moves
    // and the position with it.
    EXPECT_EQ(g->getOrnament()->getAnchorPoint(), Vec2(0.53f, 0.12f));
    EXPECT_EQ(g->getOrnament()->getNumberOfRunningActions(), 1);
    EXPECT_EQ(g->getOrnament()->getPosition(), Vec2(-70, -4));
    // One shine for each of the three presses, 8, 9 and 10; none has burnt out yet.
    EXPECT_EQ(shines(g), 3u);
}

TEST_F(Refit, TyresAndPatternTakeTheirNewFrames) {
    own({6, 0});
    GameScene* g = runGarage();
    press(g, 2, "color6");
    EXPECT_EQ(g->getTireLeft()->getResourceName(), "tire_1_2.png");
    EXPECT_EQ(g->getTireRight()->getResourceName(), "tire_1_2.png");
    press(g, 3, "color0");
    EXPECT_EQ(g->getBodyPattern()->getResourceName(), "huawen_an_1_1.png");
    press(g, 3, "color");
    // The button without a number fits pattern 0, while barcode 0 belongs to color0, which fits
    // frame 1. Barcodes and record values are separate counts.
    EXPECT_EQ(data()->getHuaWen(), 0);
    EXPECT_EQ(g->getBodyPattern()->getResourceName(), "huawen_an_0_1.png");
    driver->advance(4.f);
    EXPECT_EQ(shines(g), 0u);  // each shine goes once it has burnt out
}

}  // namespace
