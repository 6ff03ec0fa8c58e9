// SPDX-License-Identifier: MIT
// The normal variates from MPFR, each function correctly rounded at the extended format's
// 64 bits.
#include "simulation/MeasurementNoise.h"

#include "simulation/MpfrNumber.h"

bool CanDrawNoise() {
    return true;
}

ExtendedFloat StandardNormal(std::uint64_t seed, std::uint64_t run, std::uint64_t step) {
    // The extended format's range is far inside MPFR's default one: no value here is subnormal
    // or beyond it (|l| <= 53 ln 2), so rounding at 64 bits is rounding to the format.
    MpfrNumber radius(64), angle(64), cosine(64), z(64);
    mpfr_set_d(*radius, FirstUniform(NoiseWord(seed, run, step, 0)), MPFR_RNDN);
    mpfr_log(*radius, *radius, MPFR_RNDN);
    mpfr_mul_si(*radius, *radius, -2, MPFR_RNDN);
    mpfr_sqrt(*radius, *radius, MPFR_RNDN);
    mpfr_set_d(*angle, SecondUniform(NoiseWord(seed, run, step, 1)), MPFR_RNDN);
    mpfr_mul_ui(*angle, *angle, 2, MPFR_RNDN);
    mpfr_cospi(*cosine, *angle, MPFR_RNDN);
    mpfr_mul(*z, *radius, *cosine, MPFR_RNDN);
    const ExtendedFloat variate = RoundedToExtended(*z);
    // MPFR keeps the constants of log per thread, which worker threads would end with.
    mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
    return variate;
}
