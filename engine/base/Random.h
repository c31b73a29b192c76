// The engine's shared random generator. Seed it for repeatable runs (tests, the runner's --seed).
// What only shows (particle effects) draws from a stream of its own, so an effect's
// particles never move the draws the game's rules make.
#pragma once

#include <cstdint>

namespace engine::random {

/// Seeds the shared generator and the effects' stream.
void seed(uint64_t value);
/// Uniform integer in [lo, hi], both inclusive; lo when hi < lo.
int randomInt(int lo, int hi);
/// Uniform real in [0, 1).
double random01();
/// Uniform real in [0, 1) from the effects' stream.
double effects01();

}  // namespace engine::random
