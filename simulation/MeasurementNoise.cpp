// SPDX-License-Identifier: MIT
#include "simulation/MeasurementNoise.h"

#include "simulation/NearestFunctions.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace {

// The variates of one run from step First on, drawn in order.
struct DrawnRun {
    std::uint64_t Seed = 0;
    std::uint64_t Run = 0;
    std::uint64_t First = 0;
    std::uint64_t LastUse = 0;
    std::vector<ExtendedFloat> Variates;
};

// Four runs (the lanes of a sweep are at most a few presses apart), of at most 2^14 steps each:
// 1 MB a thread at most; later steps are drawn anew.
constexpr std::size_t kRememberedRuns = 4;
constexpr std::size_t kRememberedSteps = std::size_t{1} << 14;

} // namespace

ExtendedFloat StandardNormal(std::uint64_t seed, std::uint64_t run, std::uint64_t step) {
    const ExtendedBits logarithm =
        NearestLogOfUniform(FirstUniformUnits(NoiseWord(seed, run, step, 0)));
    const ExtendedBits cosine = NearestCosPi(SecondUniformUnits(NoiseWord(seed, run, step, 1)));
    if (logarithm.Significand == 0 || cosine.Significand == 0) {
        return ExtendedFloat(0);
    }
    // -2 l: exact.
    ExtendedBits twiceMinus = logarithm;
    twiceMinus.Negative = false;
    ++twiceMinus.Exponent;
    return FromBits(NearestSqrt(twiceMinus)) * FromBits(cosine);
}

ExtendedFloat RememberedStandardNormal(std::uint64_t seed, std::uint64_t run, std::uint64_t step) {
    thread_local std::array<DrawnRun, kRememberedRuns> drawn;
    thread_local std::uint64_t uses = 0;
    ++uses;
    auto same = std::find_if(drawn.begin(), drawn.end(), [&](const DrawnRun& d) {
        return d.Seed == seed && d.Run == run && !d.Variates.empty();
    });
    if (same == drawn.end()) {
        same =
            std::min_element(drawn.begin(), drawn.end(), [](const DrawnRun& a, const DrawnRun& b) {
                return a.LastUse < b.LastUse;
            });
        same->Seed = seed;
        same->Run = run;
        same->First = step;
        same->Variates.clear();
    }
    same->LastUse = uses;
    if (step >= same->First && step - same->First < same->Variates.size()) {
        return same->Variates[step - same->First];
    }
    const ExtendedFloat z = StandardNormal(seed, run, step);
    if (step >= same->First && step - same->First == same->Variates.size() &&
        same->Variates.size() < kRememberedSteps) {
        same->Variates.push_back(z);
    }
    return z;
}
