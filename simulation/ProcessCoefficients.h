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

// The coefficients of a linear process (not the sine), whose parameters were checked; the same
// bits on every build: from MPFR where it is found, else on wide numbers (WideCoefficients.h).
LinearCoefficients ComputeCoefficients(const ProcessSettings& settings);
