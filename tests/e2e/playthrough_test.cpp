// A fresh install played through end to end, the way a player goes (see PlayThrough.h):
// once in one process, and once with the process started again between scenes on the same
// data folder, which must end in the same saved game, value for value.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "PlayThrough.h"

namespace {

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/garage-play-XXXXXX";
        m_path = mkdtemp(pattern) ? pattern : "";
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

const std::vector<std::string> kArgs = {"--ads", "manual"};

// Plays every step; with `restart`, the runner is quit after each step and started again,
// and the next step is reached from the showroom the launch ends in.
play::Record playThrough(const std::string& dir, bool restart) {
    play::PlayThrough player(dir, kArgs, true);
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
    }
    EXPECT_EQ(player.quit(), 0);
    return play::storedRecord(dir);
}

TEST(PlayThrough, AFreshInstallPlayedThroughInOneProcessAndWithRestartsEndsInTheSameRecord) {
    TempFolder one, restarted;
    const play::Record first = playThrough(one.path(), false);
    ASSERT_FALSE(first.empty());
    const play::Record second = playThrough(restarted.path(), true);
    ASSERT_FALSE(second.empty());

    // Every key the game wrote, in both.
    for (const auto& [key, value] : first) {
        auto other = second.find(key);
        if (other == second.end()) {
            ADD_FAILURE() << key << " is only in the first record";
            continue;
        }
        if (key == "vedioPlayTime") continue;  // stamped at each launch: compared below
        EXPECT_EQ(other->second, value) << key;
    }
    for (const auto& [key, value] : second)
        EXPECT_TRUE(first.count(key)) << key << " is only in the record of the restarted play";
    // The home page starts the video hour at every launch, from the clock at its end.
    for (const play::Record* record : {&first, &second}) {
        ASSERT_TRUE(record->count("vedioPlayTime"));
        EXPECT_GT(std::atoll(record->at("vedioPlayTime").c_str()), 1767225600LL + 3600);
    }
}

}  // namespace
