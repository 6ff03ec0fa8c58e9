// SPDX-License-Identifier: MIT
#include "simulation/MeasurementNoise.h"

#include "simulation/NearestFunctions.h"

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
