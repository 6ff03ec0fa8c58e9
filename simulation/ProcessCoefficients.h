// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ExtendedFloat.h"
#include "simulation/Process.h"

#include <string_view>

// The coefficients of a linear process's difference equation
//   y_(k+1) = ((C1 y_k - C2 y_(k-1)) + B1 v_(k-n)) + B2 v_(k-1-n),
// each its exact value (with T exactly 1/10 s) rounded to nearest in extended precision. A first
// order process has C2 = B2 = 0.
struct LinearCoefficients {
    ExtendedFloat C1{0};
    ExtendedFloat C2{0};
    ExtendedFloat B1{0};
    ExtendedFloat B2{0};
};

// Whether this build can compute the coefficients: they come from MPFR, which a build without it
// (WebAssembly) lacks; there the sine is the only process, and this says why.
bool CanComputeCoefficients();
inline constexpr std::string_view kOnlyTheSine =
    "this build has only the sine process: the others' coefficients need MPFR";

// The coefficients of a linear process (not the sine), whose parameters were checked; the same
// bits on every build that can compute them.
LinearCoefficients ComputeCoefficients(const ProcessSettings& settings);
