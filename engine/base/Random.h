// The engine's shared random generator. Seed it for repeatable runs (tests, the runner's --seed).
#pragma once

#include <cstdint>

namespace engine::random {

void seed(uint64_t value);
/// Uniform integer in [lo, hi], both inclusive; lo when hi < lo.
int randomInt(int lo, int hi);
/// Uniform real in [0, 1).
double random01();

}  // namespace engine::random
