// The booking checks that follow a kill: on record fixtures before and after the kill, a
// booking made whole (or not at all) passes, and each half booking a kill can leave is named.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "desktop/BookingChecks.h"

namespace {

using namespace garage_desktop;

// Holds a comparison of two saved records to known answers. Each check starts from the same
// fixture built twice, edits one or both copies, and hands them to checkBookings with a window
// (the scenes passed through, whether a video was shown, the coins given) and a fixed price table.
// The answer is judged by its list of faults and by the prize it reports as kept. The last test
// leaves the comparison aside and sends a record through its text form, then reads the ownership
// table that its two lists give.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A fixed clock keeps the fault texts predictable: one expected text below spells out kNow + 86400
// as 1767312000, so the two must change together.
constexpr long long kNow = 1767225600;

// A record after the first garage visit: car 1 worn a little, 1,000 coins, the free spin due.
BookingRecord record() {
    BookingRecord r;
    r.now = kNow;
    r.n = {{"totalMoney", 1000}, {"totalExperience", 20}, {"levelNum", 2}, {"levelNumGX", 0}, {"presentMoney", 0},
           {"login24Time", 0},   {"choujiaShiPing", 0},   {"repairPaid", 0}, {"numberCar", 1}, {"carNum", 1}};
    for (int car = 1; car <= 4; ++car) {
        const std::string n = std::to_string(car);
        // Car 1 starts below the 5 of the other cars so that a case has room to raise it: repair
        // from 2 to 5 is the "+3" and wash from 1 to 5 the "+4" of the expected texts.
        r.n["numberRepairCar" + n] = car == 1 ? 2 : 5;
        r.n["numberClean" + n] = car == 1 ? 1 : 5;
        r.n["numberGasolineCar" + n] = car == 1 ? 3 : 5;
        r.n["numberBuy" + n] = car == 1 ? 2 : 1;
    }
    r.hasFirstList = r.hasSecondList = true;
    // An entry of 0 is owned and -1 is not, so the fixture owns 5 and 10, the two entries that
    // prices() gives for 0 coins.
    for (int i = 0; i < 200; ++i) r.firstList += (i == 5 || i == 10) ? "0," : "-1,";
    for (int i = 0; i < 100; ++i) r.secondList += "-1,";
    return r;
}

BookingPrices prices() {
    BookingPrices p;
    // A price of -1 means that no item sells the entry; the case that owns entry 0 depends on it.
    p.item = [](int barcode) { return barcode == 11 ? 100 : barcode == 5 || barcode == 10 ? 0 : -1; };
    p.car = [](int car) { return car == 2 ? 3000 : 0; };
    p.wheelPrizes = {10, 200, 50, 500, 10, 200, 50, 1000};
    p.videoCoins = 500;
    // The step from level 2 to 3 costs 1,000 in the cases below, two of these units.
    p.upgradeUnit = 500;
    return p;
}

// Rewrites the whole first list, so a second call replaces the entry of the first instead of
// adding to it. The second list is left alone, and it decides from 100 on, so use this for entries
// below 100.
void own(BookingRecord& r, int entry) {
    std::string list;
    for (int i = 0; i < 200; ++i) list += (i == 5 || i == 10 || i == entry) ? "0," : "-1,";
    r.firstList = list;
}

struct Case {
    const char* what;
    // Gets both records because some cases need an earlier state: a value set only in "before"
    // reads as used up by the time of "after".
    std::function<void(BookingRecord& before, BookingRecord& after)> change;
    std::set<std::string> scenes;
    // Matched as a part of the fault's text, so a case can quote just the words that matter.
    const char* fault;  // "" when the bookings are whole
    bool videoShown = false;
};

TEST(BookingChecks, WholeBookingsPassAndEachHalfBookingIsNamed) {
    const Case cases[] = {
        {"nothing happened", [](BookingRecord&, BookingRecord&) {}, {"GameScene"}, ""},
        {"a repair paid with its experience",
         [](BookingRecord&, BookingRecord& b) {
             b.n["numberRepairCar1"] = 5;
             b.n["totalMoney"] -= 30;
             b.n["totalExperience"] += 3;
         },
         {"GameScene"}, ""},
        {"a repair paid before the kill and finished when the record was loaded",
         [](BookingRecord& a, BookingRecord& b) {
             // The charge was taken before the first record was made, so the repair rises by 3
             // while coins and experience stay put.
             a.n["repairPaid"] = 1;
             b.n["numberRepairCar1"] = 5;
         },
         {"GameScene"}, ""},
        {"a repair done without its charge",
         [](BookingRecord&, BookingRecord& b) {
             b.n["numberRepairCar1"] = 5;
             b.n["totalExperience"] += 3;
         },
         {"GameScene"}, "no whole booking of repair1 +3"},
        {"wash stages paid one by one",
         [](BookingRecord&, BookingRecord& b) {
             // Two stages, from 1 to 3, at 4 coins and 1 experience each.
             b.n["numberClean1"] = 3;
             b.n["totalMoney"] -= 8;
             b.n["totalExperience"] += 2;
         },
         {"GameScene"}, ""},
        {"wash stages stored without their charge",
         [](BookingRecord&, BookingRecord& b) { b.n["numberClean1"] = 3; }, {"GameScene"},
         "the coins moved by 0 and the experience by 0, which no whole booking of wash1 +2 explains"},
        {"coins paid for fuel the car did not get",
         [](BookingRecord&, BookingRecord& b) {
             // The fuel stays at 3 in both records, so nothing accounts for the coins.
             b.n["totalMoney"] -= 32;
             b.n["totalExperience"] += 2;
         },
         {"GameScene"}, "the coins moved by -32"},
        {"a service granted for a shown video",
         [](BookingRecord&, BookingRecord& b) { b.n["numberClean1"] = 5; }, {"GameScene"}, "", true},
        {"a service given free with no video shown",
         [](BookingRecord&, BookingRecord& b) { b.n["numberClean1"] = 5; }, {"GameScene"}, "wash1 +4"},
        {"a catalog item bought",
         [](BookingRecord&, BookingRecord& b) {
             own(b, 11);
             b.n["totalMoney"] -= 100;
         },
         {"GameScene"}, ""},
        {"a catalog item owned for nothing",
         [](BookingRecord&, BookingRecord& b) { own(b, 11); }, {"GameScene"}, "item 11 (100)"},
        {"an entry owned that no item sells", [](BookingRecord&, BookingRecord& b) { own(b, 0); }, {"GameScene"},
         "ownership entry 0 became owned, but no catalog item sells it"},
        {"an owned item lost", [](BookingRecord& a, BookingRecord&) { own(a, 11); }, {"GameScene"},
         "ownership entry 11 was owned and is not any more"},
        {"a car bought",
         [](BookingRecord&, BookingRecord& b) {
             // The fixture has 1,000 coins, so the balance ends at -2,000; the case still passes,
             // as the change in coins is what counts here, not the balance.
             b.n["numberBuy2"] = 2;
             b.n["totalMoney"] -= 3000;
         },
         {"StartGame"}, ""},
        {"a car owned for nothing", [](BookingRecord&, BookingRecord& b) { b.n["numberBuy2"] = 2; }, {"StartGame"},
         "car 2 (3000)"},
        {"an attribute level bought",
         [](BookingRecord& a, BookingRecord& b) {
             // The fixture has no such key, so both records need a value for the step to be 2 ->
             // 3.
             a.n["informationTwo1"] = 2;
             b.n["informationTwo1"] = 3;
             b.n["totalMoney"] -= 1000;
         },
         {"GameScene"}, ""},
        {"an attribute level for nothing",
         [](BookingRecord& a, BookingRecord& b) {
             a.n["informationTwo1"] = 2;
             b.n["informationTwo1"] = 3;
         },
         {"GameScene"}, "informationTwo1 2 -> 3"},
        {"a prize waiting from before, paid when the record was loaded",
         [](BookingRecord& a, BookingRecord& b) {
             a.n["luckyPrize"] = 50;
             b.n["totalMoney"] += 50;
         },
         {"HomePage", "GameScene", "StartGame"}, ""},
        {"a prize waiting from before paid at the load, and a new spin's collected",
         [](BookingRecord& a, BookingRecord& b) {
             a.n["luckyPrize"] = 50;
             b.n["login24Time"] = kNow + 86400;
             // 50 from the waiting prize and 200 from the new spin, two payments that must be
             // explained together.
             b.n["totalMoney"] += 250;
         },
         {"StartGame", "LuckyLayer"}, ""},
        {"a coin video's pay-out", [](BookingRecord&, BookingRecord& b) { b.n["totalMoney"] += 500; }, {"StartGame"}, "",
         true},
        {"coins of a video with no video", [](BookingRecord&, BookingRecord& b) { b.n["totalMoney"] += 500; },
         {"StartGame"}, "the coins moved by 500"},
        {"a race's pay-out, in tens",
         [](BookingRecord&, BookingRecord& b) {
             // 130 is a whole number of tens, while the 135 of the next case is not. The falls in
             // wash and fuel pass because a race is among the scenes; the same wash fall with only
             // the garage is a fault.
             b.n["totalMoney"] += 130;
             b.n["totalExperience"] += 40;
             b.n["numberClean1"] = 0;
             b.n["numberGasolineCar1"] = 2;
         },
         {"ChooseClose", "RoadRace"}, ""},
        {"coins that no race pays", [](BookingRecord&, BookingRecord& b) { b.n["totalMoney"] += 135; },
         {"ChooseClose", "RoadRace"}, "the coins moved by 135"},
        {"a car worn down outside a mini-game", [](BookingRecord&, BookingRecord& b) { b.n["numberClean1"] = 0; },
         {"GameScene"}, "numberClean1 fell from 1 to 0 without a mini-game"},
        {"the free spin used and its prize paid",
         [](BookingRecord&, BookingRecord& b) {
             b.n["login24Time"] = kNow + 86400;
             b.n["totalMoney"] += 200;
         },
         {"StartGame", "LuckyLayer"}, ""},
        {"the free spin used and nothing paid",
         [](BookingRecord&, BookingRecord& b) { b.n["login24Time"] = kNow + 86400; }, {"StartGame", "LuckyLayer"},
         "the wheel's free spin was used up (login24Time 0 -> 1767312000) and its prize neither paid nor kept"},
        {"a video-credited spin used and nothing paid",
         [](BookingRecord& a, BookingRecord& b) {
             // The same future time in both records keeps the free spin out of it, leaving the
             // credit's fall from 1 to 0 as the only spin used.
             a.n["login24Time"] = b.n["login24Time"] = kNow + 3600;
             a.n["choujiaShiPing"] = 1;
         },
         {"StartGame", "LuckyLayer"}, "the wheel's credited spin was used up"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so no change leaks into the next.
        BookingRecord before = record(), after = record();
        c.change(before, after);
        BookingWindow window;
        window.scenes = c.scenes;
        window.videoShown = c.videoShown;
        const BookingOutcome outcome = checkBookings(before, after, window, prices());
        if (std::string(c.fault).empty()) {
            EXPECT_TRUE(outcome.faults.empty()) << c.what << ": " << (outcome.faults.empty() ? "" : outcome.faults[0]);
        } else {
            // Exactly one fault: a half booking must not be reported twice. The assertion also
            // guards the index below it, and ends the test at the first case that fails it.
            ASSERT_EQ(outcome.faults.size(), 1u) << c.what;
            EXPECT_TRUE(contains(outcome.faults[0], c.fault)) << c.what << ": " << outcome.faults[0];
        }
        // Holds for the waiting prizes too, since those cases set luckyPrize only in "before".
        EXPECT_EQ(outcome.keptPrize, 0) << c.what;
    }
}

TEST(BookingChecks, APrizeStoppedOnButNotCollectedIsKeptForLater) {
    // A stopped prize can wait under either key, and each must count as kept although the spin is
    // used and the coins have not moved.
    for (const char* key : {"presentMoney", "luckyPrize"}) {
        BookingRecord before = record(), after = record();
        after.n["login24Time"] = kNow + 86400;
        after.n[key] = 500;
        BookingWindow window;
        window.scenes = {"StartGame", "LuckyLayer"};
        const BookingOutcome outcome = checkBookings(before, after, window, prices());
        // The message is built only when the check fails, and then there is a first fault to
        // print.
        EXPECT_TRUE(outcome.faults.empty()) << key << ": " << outcome.faults[0];
        EXPECT_EQ(outcome.keptPrize, 500) << key;
    }
}

TEST(BookingChecks, TheCoinsGivenByTheDriverAreOneOfWhatItSays) {
    BookingRecord before = record(), after = record();
    after.n["numberBuy2"] = 2;  // the price given, then the car bought
    BookingWindow window;
    window.scenes = {"StartGame"};
    // Each entry is a possible total of coins given. The balance is unchanged at 1,000, which only
    // 3,000 given and 3,000 spent explains; with 0 alone the car looks free.
    window.coinsGiven = {0, 3000};
    EXPECT_TRUE(checkBookings(before, after, window, prices()).faults.empty());
    window.coinsGiven = {0};
    EXPECT_FALSE(checkBookings(before, after, window, prices()).faults.empty());
}

TEST(BookingChecks, ARecordReadsBackFromItsTextAndTheListsGiveTheGaragesTable) {
    BookingRecord r = record();
    own(r, 11);
    r.secondList = "0,-1,";  // entries 100 and 101; the second list wins from 100 on
    BookingRecord back;
    ASSERT_TRUE(BookingRecord::parse(r.serialize(), back));
    EXPECT_EQ(back.n, r.n);
    EXPECT_EQ(back.now, r.now);
    // Compares the tables the lists give, not the stored text.
    EXPECT_EQ(back.ownership(), r.ownership());
    const std::vector<int> table = back.ownership();
    EXPECT_EQ(table[11], 0);
    EXPECT_EQ(table[12], -1);
    EXPECT_EQ(table[100], 0);
    EXPECT_EQ(table[101], -1);
    EXPECT_EQ(table[102], -1) << "entries 100 to 199 of the first list where the second has none";

    BookingRecord empty;
    empty.hasFirstList = true;  // a list stored empty: the garage reads one piece, as 0
    // Reuses "back", still full from the record above, so the -2 expected below also shows that
    // parsing leaves none of the old list behind.
    ASSERT_TRUE(BookingRecord::parse(empty.serialize(), back));
    EXPECT_TRUE(back.hasFirstList);
    EXPECT_EQ(back.ownership()[0], 0);
    // -2 marks an entry that no list holds, unlike -1, which is stored and not owned.
    EXPECT_EQ(back.ownership()[1], -2);
    EXPECT_FALSE(BookingRecord::parse("totalMoney=12", back)) << "no clock";
}

}  // namespace
