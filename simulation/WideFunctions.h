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

// Constants for the fast rung's tables, times 2^120 and rounded down, within 2 units of the
// truth (the wide evaluation's own error is far below one unit).
__extension__ typedef unsigned __int128 WideConstant;
// ln(p / q) for 1 <= p / q <= 2.
WideConstant LogOfRatioConstant(std::uint64_t p, std::uint64_t q);
// pi / 2^6: with the 52 fraction bits of an angle's units, the fast cosine's scale.
WideConstant PiConstant();
// cos(pi i / 2^52) or sin(pi i / 2^52) for 0 < i <= 2^50.
WideConstant CosPiOrSinPiConstant(std::uint64_t i, bool sine);
