// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ExtendedFloat.h"

#include <optional>

// The sine of the arguments runs meet, from extended arithmetic alone, so every build computes
// the same bits: a three-part reduction by pi/2 and the Taylor polynomials of sine and cosine.
// Within kReducedSineUnits units in the last place of the true sine; nothing for |x| >= 2^20
// and for arguments within 2^-30 of a multiple of pi/2, where the reduction would lose bits.
std::optional<ExtendedFloat> ReducedSine(ExtendedFloat x);

inline constexpr int kReducedSineUnits = 4;
