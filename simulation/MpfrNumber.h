// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ExtendedFloat.h"

#include <mpfr.h>

// What the parts computed with MPFR share: a number that frees itself, and the rounding of an
// MPFR value to the extended format.

// An MPFR number of a given precision, freed with it.
class MpfrNumber {
public:
    explicit MpfrNumber(mpfr_prec_t precision) { mpfr_init2(value_, precision); }
    ~MpfrNumber() { mpfr_clear(value_); }
    MpfrNumber(const MpfrNumber&) = delete;
    MpfrNumber& operator=(const MpfrNumber&) = delete;
    mpfr_ptr operator*() { return value_; }

private:
    mpfr_t value_;
};

// The value rounded to nearest at 64 bits, as an ExtendedFloat; 0 below the extended range.
ExtendedFloat RoundedToExtended(mpfr_srcptr value);
