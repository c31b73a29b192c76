// The runner killed with SIGKILL at random moments of play-throughs (seeded): after each
// restart on the same data folder the game reaches the showroom, the record keeps its
// invariants, and every booking the killed step made is whole (the coins and what they
// paid for agree); then the play-through goes on from where the record is.
//
// GARAGE_KILLS sets the number of kills (the default keeps the test to about two minutes
// on two cores, fewer under the sanitizers); GARAGE_KILL_SEED the seed of the moments.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <iostream>
#include <map>
#include <random>
#include <string>

#include "Classes/progression/LuckyWheel.h"
#include "PlayThrough.h"
#include "desktop/BookingChecks.h"
#include "desktop/RecordInvariants.h"
#include "support/Sanitizers.h"
#include "support/TempDir.h"

namespace {

using play::Step;

long fromEnvironment(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// The record as the bookings are checked on it, read with get.
garage_desktop::BookingRecord snapshot(play::PlayThrough& player) {
    return garage_desktop::readBookingRecord(
        [&](const std::string& key) {
            const std::string answer = player.send("get " + key);
            return answer.rfind("ok ", 0) == 0 ? std::optional<std::string>(answer.substr(3)) : std::nullopt;
        },
        std::atoll(player.send("clock").c_str() + 9));
}

constexpr int kPaintBarcode = 11;  // the paint the catalog step buys
constexpr int kCarTwoPrice = 3000;

// Whether the step's own booking is in the record (the step need not be played again).
bool booked(Step step, const garage_desktop::BookingRecord& now) {
    switch (step) {
        case Step::Repair: return now.get("numberRepairCar1") == 5;
        case Step::Wash: return now.get("numberClean1") == 5;
        case Step::Catalog: return now.ownership()[kPaintBarcode] == 0;
        case Step::Refuel:
        case Step::GarageStation: return now.get("numberGasolineCar1") == 5;
        case Step::RoadRace: return now.get("fixedMoney") == 100;
        case Step::LaneRun: return now.get("login05Time") != 0;  // the free run is used up
        case Step::Wheel: return now.get("login24Time") != 0;     // the free spin is used up
        case Step::BuyCar: return now.get("numberBuy2") == 2;
        default: return true;  // the ways between scenes book nothing
    }
}

// The scenes a kill in the middle of `step` (its way there included) may find, and what the
// test itself gives.
garage_desktop::BookingWindow window(Step step) {
    garage_desktop::BookingWindow w;
    w.scenes = {"StartGame", "GameScene", "ChooseClose"};
    switch (step) {
        case Step::RoadRace: w.scenes.insert("RoadRace"); break;
        case Step::LaneRun: w.scenes.insert("GameTwo"); break;
        case Step::Wheel: w.scenes = {"StartGame", "LuckyLayer"}; break;
        case Step::BuyCar:
            w.scenes = {"StartGame"};
            w.coinsGiven = {0, kCarTwoPrice};  // the test gives the price first, once
            break;
        default: break;
    }
    return w;
}

// What a kill in the middle of `step` may leave: every booking whole or not made (the shared
// checks), and what this play-through knows of its own steps besides.
void expectWholeBookings(Step step, const garage_desktop::BookingRecord& a, const garage_desktop::BookingRecord& b) {
    garage_desktop::BookingPrices prices;
    prices.item = [](int barcode) { return barcode == kPaintBarcode ? 100 : -1; };
    prices.car = [](int car) { return car == 2 ? kCarTwoPrice : 0; };
    prices.wheelPrizes.assign(std::begin(lucky::kSegmentCoins), std::end(lucky::kSegmentCoins));
    for (const std::string& fault : garage_desktop::checkBookings(a, b, window(step), prices).faults)
        ADD_FAILURE() << fault;
    const long long coins = b.get("totalMoney") - a.get("totalMoney");
    switch (step) {
        case Step::RoadRace:
            // The pick-ups are paid with the results (a win pays its bonus of at least 60); a
            // race killed before them pays nothing.
            if (b.get("fixedMoney") == 100) EXPECT_TRUE(coins >= 60 && coins % 10 == 0) << coins;
            else EXPECT_EQ(coins, 0) << "coins without results";
            break;
        case Step::LaneRun: EXPECT_TRUE(coins >= 0 && coins % 10 == 0) << coins; break;
        case Step::Wheel:
            // Not spun: nothing paid (the present coins may still be a race's); spun: the
            // prize is paid, at its collection or at the start after the kill.
            if (b.get("login24Time") == 0) EXPECT_EQ(coins, 0);
            else EXPECT_TRUE(coins == 10 || coins == 50 || coins == 200 || coins == 500 || coins == 1000) << coins;
            break;
        default: break;
    }
}

// How many commands a step sends from the start of its way there to its end, first
// guessed, then as the last whole attempt counted; a kill falls at a uniform moment of it.
long guessedCommands(Step step) {
    switch (step) {
        case Step::RoadRace: return 7000;
        case Step::LaneRun: return 4000;
        default: return 60;
    }
}

TEST(KilledPlayThrough, EveryRestartFindsAWholeRecordAndTheShowroomAndPlayGoesOn) {
#ifdef GARAGE_TEST_ASAN
    constexpr long kDefaultKills = 6;  // each restart costs several times more
#else
    constexpr long kDefaultKills = 12;
#endif
    const long kills = fromEnvironment("GARAGE_KILLS", kDefaultKills);
    const long seed = fromEnvironment("GARAGE_KILL_SEED", 21);
    std::mt19937 moments(static_cast<uint32_t>(seed));
    // A small frame: the drawing costs far less and the game's design space is the same.
    const std::vector<std::string> args = {"--no-java", "--size", "320x180"};

    long killed = 0, playThroughs = 0, prizesUncollected = 0;
    std::map<std::string, int> perStep;
    std::map<Step, long> length;
    while (killed < kills) {
        testing_io::TempDir dir;
        play::PlayThrough player(dir.path(), args, false);
        ASSERT_TRUE(player.launch(true));
        ++playThroughs;
        Step step = Step::Garage;
        bool inStartScene = true;  // the runner is where `step` starts
        while (step != Step::Done) {
            SCOPED_TRACE(std::string("step ") + play::stepName(step) + ", kill " + std::to_string(killed + 1));
            garage_desktop::BookingRecord before = snapshot(player);
            // Half the attempts at a step are killed, at a uniform moment of it.
            const bool killHere = killed < kills && std::bernoulli_distribution(0.5)(moments);
            if (!length.count(step)) length[step] = guessedCommands(step);
            if (killHere)
                player.killAfter(std::uniform_int_distribution<long>(1, length[step])(moments),
                                 std::uniform_int_distribution<int>(0, 4000)(moments));
            const long sentBefore = player.commandsSent();
            try {
                if (!inStartScene) {
                    ASSERT_TRUE(player.reach(step));
                    before = snapshot(player);
                }
                player.play(step);
                if (::testing::Test::HasFatalFailure()) return;
                player.killAfter(0, 0);
                length[step] = player.commandsSent() - sentBefore;
                step = play::nextStep(step);
                inStartScene = true;
            } catch (const play::Killed&) {
                ++killed;
                ++perStep[play::stepName(step)];
                // The same folder again: the showroom comes, and the record is whole.
                ASSERT_TRUE(player.launch(false)) << "no showroom after the kill";
                const std::vector<std::string> faults = garage_desktop::recordFaults([&](const std::string& key) {
                    const std::string answer = player.send("get " + key);
                    return answer.rfind("ok ", 0) == 0 ? std::optional<std::string>(answer.substr(3)) : std::nullopt;
                });
                for (const std::string& fault : faults) ADD_FAILURE() << fault;
                const garage_desktop::BookingRecord after = snapshot(player);
                expectWholeBookings(step, before, after);
                // A spin killed before its prize was collected (the prize is paid at the start).
                if (step == Step::Wheel && after.get("login24Time") != 0 && after.get("presentMoney") > 0) ++prizesUncollected;
                if (booked(step, after)) step = play::nextStep(step);
                inStartScene = step == Step::Garage || play::startScene(step) == "StartGame";
            }
        }
        EXPECT_EQ(player.get("numberBuy2"), "2") << "the play-through went on to its end";
        EXPECT_EQ(player.quit(), 0);
    }
    std::cout << killed << " kills over " << playThroughs << " play-throughs:";
    for (const auto& [name, count] : perStep) std::cout << " " << name << " " << count << ";";
    std::cout << " wheel spins killed before the collection: " << prizesUncollected << std::endl;
}

}  // namespace
