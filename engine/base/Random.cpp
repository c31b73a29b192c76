/*
 * Draws numbers from two separate 64-bit Mersenne Twister streams, each built on first use from a
 * fixed seed, so a run that never calls seed() still repeats.
 */
#include "engine/base/Random.h"

#include <random>

namespace engine::random {

namespace {
// Mixed into the seed by XOR; without it both streams would produce the same numbers.
constexpr uint64_t kEffectsSalt = 0x9e3779b97f4a7c15ull;
std::mt19937_64& generator() {
    static std::mt19937_64 gen(5489u);
    return gen;
}
std::mt19937_64& effects() {
    static std::mt19937_64 gen(5489u ^ kEffectsSalt);
    return gen;
}
double unit(std::mt19937_64& gen) {
    // 53 random bits -> [0, 1)
    return static_cast<double>(gen() >> 11) * (1.0 / 9007199254740992.0);
}
}  // namespace

void seed(uint64_t value) {
    generator().seed(value);
    effects().seed(value ^ kEffectsSalt);
}

int randomInt(int lo, int hi) {
    // An empty or one-value range returns without drawing, so the shared stream does not advance.
    if (hi <= lo) return lo;
    std::uniform_int_distribution<int> dist(lo, hi);
    return dist(generator());
}

double random01() { return unit(generator()); }

double effects01() { return unit(effects()); }

}  // namespace engine::random
