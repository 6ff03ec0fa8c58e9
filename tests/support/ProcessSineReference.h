// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ExtendedFloat.h"

#include <cstdint>
#include <mpfr.h>

// The process sine as MPFR computes it, for checking ProcessOutputAt.

// An MPFR number holding an extended value exactly.
class ExactValue {
public:
    explicit ExactValue(mpfr_prec_t precision) { mpfr_init2(value_, precision); }
    explicit ExactValue(ExtendedFloat x) : ExactValue(64) {
        const ExtendedBits bits = x.Bits();
        mpfr_set_ui_2exp(value_, 0, 0, MPFR_RNDN);
        if (bits.Significand != 0) {
            mpfr_set_uj_2exp(value_, bits.Significand, bits.Exponent - 63, MPFR_RNDN);
        }
        mpfr_setsign(value_, value_, bits.Negative, MPFR_RNDN);
    }
    ~ExactValue() { mpfr_clear(value_); }
    ExactValue(const ExactValue&) = delete;
    ExactValue& operator=(const ExactValue&) = delete;
    mpfr_ptr get() { return value_; }

private:
    mpfr_t value_;
};

// What the process model must store: the sine rounded to nearest at 64 bits (MPFR rounds
// correctly at any precision), times 10 rounded to 64 bits, then to double; 0 from 2^63 on.
inline double ExpectedProcessOutput(ExactValue& argument, ExactValue& nearestSine) {
    ExactValue limit(64);
    mpfr_set_ui_2exp(limit.get(), 1, 63, MPFR_RNDN);
    if (mpfr_cmpabs(argument.get(), limit.get()) >= 0) {
        return 0.0;
    }
    mpfr_sin(nearestSine.get(), argument.get(), MPFR_RNDN);
    ExactValue product(64);
    mpfr_mul_ui(product.get(), nearestSine.get(), 10, MPFR_RNDN);
    return mpfr_get_d(product.get(), MPFR_RNDN);
}
