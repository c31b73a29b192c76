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
#include <iostream>
#include <map>
#include <random>
#include <string>

#include "PlayThrough.h"
#include "desktop/RecordInvariants.h"
#include "support/Sanitizers.h"
#include "support/TempDir.h"

namespace {

using play::Step;

long fromEnvironment(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// The values the bookings are checked on, read with get.
struct Snapshot {
    std::map<std::string, long long> n;
    std::string paintOwned;
};

const char* const kKeys[] = {"totalMoney", "totalExperience", "numberRepairCar1", "numberClean1", "numberGasolineCar1",
                             "fixedMoney", "presentMoney", "login05Time", "login24Time", "numberBuy2", "levelNum"};

Snapshot snapshot(play::PlayThrough& player) {
    Snapshot s;
    for (const char* key : kKeys) s.n[key] = std::atoll(player.get(key).c_str());
    s.paintOwned = player.listEntry("DecorationPrice", 11);
    return s;
}

// Whether the step's own booking is in the record (the step need not be played again).
bool booked(Step step, const Snapshot& now) {
    switch (step) {
        case Step::Repair: return now.n.at("numberRepairCar1") == 5;
        case Step::Wash: return now.n.at("numberClean1") == 5;
        case Step::Catalog: return now.paintOwned == "0";
        case Step::Refuel:
        case Step::GarageStation: return now.n.at("numberGasolineCar1") == 5;
        case Step::RoadRace: return now.n.at("fixedMoney") == 100;
        case Step::LaneRun: return now.n.at("login05Time") != 0;  // the free run is used up
        case Step::Wheel: return now.n.at("login24Time") != 0;     // the free spin is used up
        case Step::BuyCar: return now.n.at("numberBuy2") == 2;
        default: return true;  // the ways between scenes book nothing
    }
}

// What a kill in the middle of `step` may leave: the step's bookings whole or not made.
void expectWholeBookings(Step step, const Snapshot& a, const Snapshot& b) {
    const long long coins = b.n.at("totalMoney") - a.n.at("totalMoney");
    const long long experience = b.n.at("totalExperience") - a.n.at("totalExperience");
    auto state = [&](const char* key) { return std::make_pair(a.n.at(key), b.n.at(key)); };
    // A level reached turns experience into the level (the showroom's level panel applies
    // the rule at the launch), so experience is compared only while the level stands.
    const bool levelled = b.n.at("levelNum") != a.n.at("levelNum");
    auto gained = [&](long long expected) { return levelled || experience == expected; };
    switch (step) {
        case Step::Repair: {
            auto [before, after] = state("numberRepairCar1");
            if (after == before) EXPECT_TRUE(coins == 0 && gained(0)) << coins << " coins, no repair";
            else EXPECT_TRUE(after == 5 && coins == -10 * (5 - before) && gained(5 - before))
                << "repair " << before << " -> " << after << ", " << coins << " coins, " << experience << " experience";
            break;
        }
        case Step::Wash: {
            // Each stage raises the cleanliness and is paid in one booking.
            auto [before, after] = state("numberClean1");
            const long long stages = after - before;
            EXPECT_GE(stages, 0);
            EXPECT_TRUE(coins == -4 * stages && gained(stages))
                << stages << " stages, " << coins << " coins, " << experience << " experience";
            break;
        }
        case Step::Catalog:
            if (b.paintOwned == "0") EXPECT_EQ(coins, -100) << "the paint is owned";
            else EXPECT_TRUE(b.paintOwned == "-1" && coins == 0) << b.paintOwned << ", " << coins << " coins";
            break;
        case Step::Refuel:
        case Step::GarageStation: {
            auto [before, after] = state("numberGasolineCar1");
            if (after == before) EXPECT_TRUE(coins == 0 && gained(0)) << coins << " coins, no fuel";
            else EXPECT_TRUE(after == 5 && coins == -16 * (5 - before) && gained(5 - before))
                << "fuel " << before << " -> " << after << ", " << coins << " coins";
            break;
        }
        case Step::RoadRace:
            // The pick-ups are paid with the results; a race killed before them pays nothing.
            if (b.n.at("fixedMoney") == 100) EXPECT_TRUE(coins >= 60 && coins % 10 == 0 && (levelled || experience >= 0)) << coins;
            else EXPECT_TRUE(coins == 0 && gained(0)) << coins << " coins without results";
            break;
        case Step::LaneRun:
            EXPECT_TRUE(coins >= 0 && coins % 10 == 0 && (levelled || experience >= 0)) << coins << " coins, " << experience;
            break;
        case Step::Wheel:
            // Not spun: nothing paid (the present coins may still be a race's); spun: the
            // prize is paid, at its collection or at the start after the kill.
            if (b.n.at("login24Time") == 0) EXPECT_EQ(coins, 0);
            else EXPECT_TRUE(coins == 10 || coins == 50 || coins == 200 || coins == 500 || coins == 1000) << coins;
            break;
        case Step::BuyCar:
            // The test gives the price first (once); the car is then paid and owned, or neither.
            if (b.n.at("numberBuy2") == 2) EXPECT_TRUE(coins == 0 || coins == -3000) << "owned, " << coins << " coins";
            else EXPECT_TRUE(coins == 0 || coins == 3000) << coins;
            break;
        default:
            EXPECT_TRUE(coins == 0 && gained(0)) << "a way between scenes booked " << coins << " coins";
            break;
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
            Snapshot before = snapshot(player);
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
                const Snapshot after = snapshot(player);
                expectWholeBookings(step, before, after);
                // A spin killed before its prize was collected (the prize is paid at the start).
                if (step == Step::Wheel && after.n.at("login24Time") != 0 && after.n.at("presentMoney") > 0) ++prizesUncollected;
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
