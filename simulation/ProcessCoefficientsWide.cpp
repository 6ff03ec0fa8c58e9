// SPDX-License-Identifier: MIT
// The coefficients in a build without MPFR: on wide numbers.
#include "simulation/ProcessCoefficients.h"

#include "simulation/WideCoefficients.h"

LinearCoefficients ComputeCoefficients(const ProcessSettings& settings) {
    return WideCoefficients(settings);
}
