#include <gtest/gtest.h>

#include <vector>

#include "engine/base/Random.h"

using namespace engine;

namespace {

std::vector<int> gameDraws(int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(random::randomInt(0, 1000000));
    return out;
}

}  // namespace

// A seed fixes the game's draws whatever the effects drew in between, and fixes the
// effects' own draws too.
TEST(Random, EffectsDrawsNeverMoveTheGamesSequence) {
    random::seed(42);
    const std::vector<int> plain = gameDraws(20);
    random::seed(42);
    std::vector<int> mixed;
    std::vector<double> effects;
    for (int i = 0; i < 20; ++i) {
        for (int k = 0; k < i % 4; ++k) effects.push_back(random::effects01());
        mixed.push_back(random::randomInt(0, 1000000));
    }
    EXPECT_EQ(mixed, plain);

    random::seed(42);
    std::vector<double> again;
    for (size_t i = 0; i < effects.size(); ++i) again.push_back(random::effects01());
    EXPECT_EQ(again, effects);
    for (double e : again) EXPECT_TRUE(e >= 0.0 && e < 1.0) << e;
    random::seed(43);
    EXPECT_NE(random::effects01(), again[0]);
}
