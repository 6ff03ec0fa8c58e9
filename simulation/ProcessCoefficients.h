// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ExtendedFloat.h"
#include "simulation/Process.h"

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

// The coefficients of a linear process (not the sine), whose parameters were checked, on wide
// numbers alone (WideCoefficients.cpp): each exact value enclosed in a ball whose precision is
// doubled until the ball decides its rounding, so every build, WebAssembly included, runs the
// same bits.
LinearCoefficients ComputeCoefficients(const ProcessSettings& settings);

// The same values from MPFR (MpfrCoefficients.cpp, only in a build with it): the tests' oracle.
LinearCoefficients MpfrCoefficients(const ProcessSettings& settings);
