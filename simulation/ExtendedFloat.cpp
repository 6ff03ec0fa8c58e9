// SPDX-License-Identifier: MIT
#include "simulation/ExtendedFloat.h"

#include "simulation/Exceptions.h"

#include <cmath>

namespace {
// Halfway between the largest double and 2^1024: from here on, rounding to nearest gives
// infinity (the largest double has an odd significand, so the tie goes up).
constexpr long double kDoubleOverflowEdge = 0x1.fffffffffffff8p1023L;
} // namespace

double StoreDouble(long double value) {
    if (std::fabs(value) >= kDoubleOverflowEdge) {
        throw EOverflow();
    }
    return static_cast<double>(value);
}
