// SPDX-License-Identifier: MIT
// The coefficients in a build without MPFR: none, and no linear process.
#include "simulation/ProcessCoefficients.h"

#include "simulation/Exceptions.h"

#include <string>

bool CanComputeCoefficients() {
    return false;
}

LinearCoefficients ComputeCoefficients(const ProcessSettings&) {
    throw Exception(std::string(kOnlyTheSine));
}
