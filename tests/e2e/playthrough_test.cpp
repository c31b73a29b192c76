// A fresh install played through end to end, the way a player goes (see PlayThrough.h):
// once in one process, in English, and in Chinese once in one process and once with the
// process started again between scenes on the same data folder, which must end in the same
// saved game, value for value. Every run ends with nothing missing (PlayThrough::quit).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "PlayThrough.h"
#include "support/Sanitizers.h"
#include "support/TempDir.h"

namespace {

// Plays every step; with `restart`, the runner is quit after each step and started again,
// and the next step is reached from the showroom the launch ends in.
play::Record playThrough(const std::string& dir, const std::vector<std::string>& args, bool restart) {
    const bool manualAds = std::find(args.begin(), args.end(), "manual") != args.end();
    play::PlayThrough player(dir, args, manualAds);
    if (!player.launch(true)) {
        ADD_FAILURE() << "no showroom at the first launch";
        return {};
    }
    for (play::Step step = play::Step::Garage; step != play::Step::Done; step = play::nextStep(step)) {
        if (restart && step != play::Step::Garage) {
            EXPECT_EQ(player.quit(), 0) << play::stepName(step);
            if (!player.launch(false) || !player.reach(step)) {
                ADD_FAILURE() << "cannot reach the " << play::stepName(step) << " step after a restart";
                return {};
            }
        }
        player.play(step);
        if (::testing::Test::HasFatalFailure()) return {};
        std::cout << "after " << play::stepName(step) << ": coins " << player.get("totalMoney") << ", experience "
                  << player.get("totalExperience") << std::endl;
    }
    EXPECT_EQ(player.quit(), 0);
    // With the shell, a launch loads one interstitial and the first results show it.
    EXPECT_EQ(player.interstitialsShown(), manualAds ? (restart ? 2 : 1) : 0);
    return play::storedRecord(dir);
}

// At the game's own frame size; each scene's frame figures go to the log. Under the
// sanitizers, where the figures mean nothing, small frames keep the test short.
TEST(PlayThrough, AFreshInstallPlayedThroughInOneProcess) {
    testing_io::TempDir dir;
#ifdef GARAGE_TEST_ASAN
    const std::vector<std::string> args = {"--lang", "en_US", "--ads", "manual", "--size", "320x180"};
#else
    const std::vector<std::string> args = {"--lang", "en_US", "--ads", "manual"};
#endif
    const play::Record record = playThrough(dir.path(), args, false);
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record.at("numberBuy2"), "2");
}

// The record carries everything: a play with the process started again between scenes ends
// in the same saved game as one in a single process, key for key. Both run without the
// shell, whose reports come from threads of its own at moments of the wall clock, and
// draw small frames, which the record does not depend on. Both play in Chinese: the
// single-process play is the whole play-through in that language, at no cost of its own.
TEST(PlayThrough, RestartsBetweenScenesEndInTheSameRecord) {
    const std::vector<std::string> args = {"--lang", "zh_CN", "--no-java", "--size", "320x180"};
    testing_io::TempDir one, restarted;
    const play::Record first = playThrough(one.path(), args, false);
    ASSERT_FALSE(first.empty());
    const play::Record second = playThrough(restarted.path(), args, true);
    ASSERT_FALSE(second.empty());
    for (const auto& [key, value] : first) {
        auto other = second.find(key);
        if (other == second.end()) ADD_FAILURE() << key << " is only in the record of the single process";
        else EXPECT_EQ(other->second, value) << key;
    }
    for (const auto& [key, value] : second)
        EXPECT_TRUE(first.count(key)) << key << " is only in the record of the restarted play";
}

}  // namespace
