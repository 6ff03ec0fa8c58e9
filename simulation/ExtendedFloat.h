// SPDX-License-Identifier: MIT
#pragma once

#include <limits>

// Every formula of the regulator is evaluated with x87 extended intermediates and rounded to
// double once, when its result is stored.
static_assert(std::numeric_limits<long double>::digits == 64,
              "the regulator needs x87 extended precision (64-bit significand)");

// Rounds an extended value to double; raises EOverflow when the rounded result is infinite.
double StoreDouble(long double value);
