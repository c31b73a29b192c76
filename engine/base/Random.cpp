#include "engine/base/Random.h"

#include <random>

namespace engine::random {

namespace {
std::mt19937_64& generator() {
    static std::mt19937_64 gen(5489u);
    return gen;
}
}  // namespace

void seed(uint64_t value) { generator().seed(value); }

int randomInt(int lo, int hi) {
    if (hi <= lo) return lo;
    std::uniform_int_distribution<int> dist(lo, hi);
    return dist(generator());
}

double random01() {
    // 53 random bits -> [0, 1)
    return static_cast<double>(generator()() >> 11) * (1.0 / 9007199254740992.0);
}

}  // namespace engine::random
