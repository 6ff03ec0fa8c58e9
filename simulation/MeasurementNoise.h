// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ExtendedFloat.h"

#include <cstdint>

// Measurement noise: a standard normal variate for each step of each run, the same on every
// build, machine, thread and shard. A counter-based generator on integers gives two 64-bit
// words for (seed, run, step); Box-Muller turns them into z = sqrt(-2 ln u1) cos(2 pi u2), every
// operation correctly rounded to the extended format.

// The SplitMix64 finaliser: a bijection of 64-bit words that mixes every bit into every other.
constexpr std::uint64_t MixWord(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// Word `which` (0 or 1) of step `step` of run `run`: the counters chained through the finaliser,
// each offset by the golden ratio's word so that zeros do not stay zero.
constexpr std::uint64_t NoiseWord(std::uint64_t seed, std::uint64_t run, std::uint64_t step,
                                  std::uint64_t which) {
    constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15u;
    std::uint64_t h = MixWord(seed + kGolden);
    h = MixWord(h ^ (run + kGolden));
    return MixWord(h ^ (2 * step + which + kGolden));
}

// The uniform numbers of a step's words, in units of 2^-53: u1 = (w1 / 2^11 + 1) / 2^53 in
// (0, 1], so that its logarithm exists, and u2 = (w2 / 2^11) / 2^53 in [0, 1).
constexpr std::uint64_t FirstUniformUnits(std::uint64_t word) {
    return (word >> 11) + 1;
}
constexpr std::uint64_t SecondUniformUnits(std::uint64_t word) {
    return word >> 11;
}

// z of step `step` of run `run`: l = ln u1, r = sqrt(-2 l), c = cos(pi (2 u2)) and z = r c, each
// rounded to nearest in extended precision (-2 l and 2 u2 are exact), on integers alone
// (NearestFunctions.h); 0 when r or c is.
ExtendedFloat StandardNormal(std::uint64_t seed, std::uint64_t run, std::uint64_t step);

// StandardNormal through this thread's memory of the last few runs it drew for, from the step
// each began at: the points of a sweep, a map or a tuning share their seed and runs, so their
// noise is drawn once. The same bits as StandardNormal, whatever the order of the calls.
ExtendedFloat RememberedStandardNormal(std::uint64_t seed, std::uint64_t run, std::uint64_t step);
