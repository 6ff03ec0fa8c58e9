// SPDX-License-Identifier: MIT
#include "simulation/MpfrNumber.h"


static_assert(sizeof(unsigned long) == 8, "the significand in one unsigned long");

namespace {

// Below this power of two a value is 0 in extended precision.
constexpr mpfr_exp_t kBelowExtended = -16500;

} // namespace

// Rounded to 64 bits by MPFR, then scaled into the format as every build does.
ExtendedFloat RoundedToExtended(mpfr_srcptr value) {
    MpfrNumber rounded(64);
    mpfr_set(*rounded, value, MPFR_RNDN);
    if (mpfr_zero_p(*rounded) || mpfr_get_exp(*rounded) < kBelowExtended) {
        return ExtendedFloat(0);
    }
    const mpfr_exp_t exponent = mpfr_get_exp(*rounded);
    const bool negative = mpfr_signbit(*rounded) != 0;
    mpfr_abs(*rounded, *rounded, MPFR_RNDN);
    mpfr_set_exp(*rounded, 64);
    const std::uint64_t significand = mpfr_get_ui(*rounded, MPFR_RNDN);
    return ScaledSignificand(negative, significand, exponent);
}
