// SPDX-License-Identifier: MIT
#include "simulation/MpfrNumber.h"

#include <cmath>

namespace {

// Below this power of two a value is 0 in extended precision.
constexpr mpfr_exp_t kBelowExtended = -16500;

} // namespace

// The significand in [1/2, 1) as the sum of two doubles of 32 bits each, then scaled by powers
// of two, all exact operations on every implementation.
ExtendedFloat RoundedToExtended(mpfr_srcptr value) {
    MpfrNumber rounded(64), high(32), low(64);
    mpfr_set(*rounded, value, MPFR_RNDN);
    if (mpfr_zero_p(*rounded) || mpfr_get_exp(*rounded) < kBelowExtended) {
        return ExtendedFloat(0);
    }
    mpfr_exp_t exponent = mpfr_get_exp(*rounded);
    mpfr_set_exp(*rounded, 0);
    mpfr_set(*high, *rounded, MPFR_RNDN);
    mpfr_sub(*low, *rounded, *high, MPFR_RNDN);
    ExtendedFloat x =
        ExtendedFloat(mpfr_get_d(*high, MPFR_RNDN)) + ExtendedFloat(mpfr_get_d(*low, MPFR_RNDN));
    constexpr mpfr_exp_t kChunk = 1000;
    for (; exponent > kChunk; exponent -= kChunk) {
        x = x * ExtendedFloat(0x1p1000);
    }
    for (; exponent < -kChunk; exponent += kChunk) {
        x = x * ExtendedFloat(0x1p-1000);
    }
    return x * ExtendedFloat(std::ldexp(1.0, static_cast<int>(exponent)));
}
