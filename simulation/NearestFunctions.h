// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ExtendedFloat.h"

#include <cstdint>

// The measurement noise's functions, each rounded to nearest (ties to even) at the extended
// format's 64 bits for every argument it meets, on integers alone: the same bits on every build
// and machine, WebAssembly included. Zero comes back as the ExtendedBits of 0.

// ln(n / 2^53) for 1 <= n <= 2^53.
ExtendedBits NearestLogOfUniform(std::uint64_t n);
// The square root of x >= 0.
ExtendedBits NearestSqrt(ExtendedBits x);
// cos(pi j / 2^52) for 0 <= j < 2^53, an angle in [0, 2 pi).
ExtendedBits NearestCosPi(std::uint64_t j);

// The ExtendedFloat of these bits, exactly; for -959 <= Exponent <= 1086, where 2^(Exponent - 63)
// is a normal double.
ExtendedFloat FromBits(ExtendedBits bits);
