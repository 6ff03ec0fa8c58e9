// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ExtendedFloat.h"

#include <cstdint>

// The functions the measurement noise needs, each rounded to nearest (ties to even) at the
// extended format's 64 bits and decided for every argument: evaluated on wide fixed-point
// numbers with a proved error bound, the width doubled until the bound decides the rounding.
//
// Why the doubling always ends: the bound halves with each doubling (up to the count of terms,
// which grows by the width alone), so it ends unless the exact value is a rounding boundary, a
// number m / 2^q. It never is: ln x is irrational for a rational x other than 1 (were ln x = p/q,
// e^(p/q) would be rational, against Lindemann's theorem), and cos(pi t), sin(pi t) for a
// rational t are rational only at 0, +-1/2 and +-1 (Niven's theorem), which the arguments here
// reach only as the exact 0 and 1 the functions give directly. The arguments are finitely
// many, so some width decides them all. These are the slow, sure rung; NearestFunctions.h has
// the fast one, which falls back on them.

// ln(n / 2^53) for 1 <= n < 2^53: negative.
ExtendedBits WideLogOfUniform(std::uint64_t n);
// cos(pi i / 2^52) (sine false) or sin(pi i / 2^52) (sine true) for 0 < i <= 2^50, so that the
// angle is at most pi/4.
ExtendedBits WideCosPiOrSinPi(std::uint64_t i, bool sine);
