// SPDX-License-Identifier: MIT
// The coefficients in a build without MPFR: none, and no linear process.
#include "simulation/ProcessCoefficients.h"

#include "simulation/Exceptions.h"

bool CanComputeCoefficients() {
    return false;
}

LinearCoefficients ComputeCoefficients(const ProcessSettings&) {
    throw Exception("this build has only the sine process: the others' coefficients need MPFR");
}
