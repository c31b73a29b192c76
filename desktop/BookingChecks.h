// What a killed process may leave of the game's bookings. The record is read before a stretch
// of play (at a quiet moment: no service, spin, dialog or drive running) and again after the
// process was killed in that stretch and the record loaded anew; every booking in between
// must then be whole or absent: coins and experience agree with what they paid for (service
// steps, attribute levels, catalog items, cars) or with what paid them (a video, a wheel
// prize, a mini-game's pay-out), the wheel's spin is still there or its prize paid or kept,
// nothing owned is lost.
// Shared by the runner's monkey and the kill test.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "desktop/RecordInvariants.h"

namespace garage_desktop {

/// The values the checks read, every car's included. Flags read as 0 or 1; a key the store
/// holds no value and the game no default for reads 0.
struct BookingRecord {
    std::map<std::string, long long> n;
    bool hasFirstList = false, hasSecondList = false;  // "DecorationPrice", "DecorationPrice5"
    std::string firstList, secondList;
    long long now = 0;  // the game's clock (seconds since 1970) when it was read

    long long get(const std::string& key) const;
    /// The garage's ownership table from the two lists (-1 not owned, 0 owned, as the garage
    /// reads the pieces); -2 for an entry no list holds.
    std::vector<int> ownership() const;
    /// The free wheel spin is available (its deadline 0 or past).
    bool freeSpin() const;

    /// One line of text, and back (false for text that is not one).
    std::string serialize() const;
    static bool parse(const std::string& text, BookingRecord& out);
};

BookingRecord readBookingRecord(const StoreLookup& lookup, long long now);

/// What play may have done between the two records.
struct BookingWindow {
    /// The scenes up between them, by the class of their game layer; the wheel open over the
    /// showroom counts as "LuckyLayer".
    std::set<std::string> scenes;
    /// Coins the driver itself may have added (a test's gift); one of these was.
    std::vector<long long> coinsGiven{0};
    /// A rewarded video was shown: a service may have been granted for it, without coins, or
    /// a coin video may have paid.
    bool videoShown = false;
};

/// The game's prices and pay-outs the checks need.
struct BookingPrices {
    std::function<int(int barcode)> item;  ///< a catalog item's price, -1 for no item
    std::function<int(int car)> car;       ///< a showroom car's price
    std::vector<int> wheelPrizes;          ///< the wheel's segment prizes
    int videoCoins = 0;                    ///< what a coin video pays
    int upgradeUnit = 0;                   ///< an attribute's step from level L costs L units
};

struct BookingOutcome {
    std::vector<std::string> faults;  ///< one line each; none when every booking is whole
    /// The wheel's spin was used up and its prize is kept for later, not paid (the prize
    /// shown, presentMoney, or one waiting under "luckyPrize"): the coins still owed.
    int keptPrize = 0;
};

BookingOutcome checkBookings(const BookingRecord& before, const BookingRecord& after, const BookingWindow& window,
                             const BookingPrices& prices);

}  // namespace garage_desktop
