// SPDX-License-Identifier: MIT
// The noise in a build without MPFR: none.
#include "simulation/MeasurementNoise.h"

#include "simulation/Exceptions.h"

#include <string>

bool CanDrawNoise() {
    return false;
}

ExtendedFloat StandardNormal(std::uint64_t, std::uint64_t, std::uint64_t) {
    throw Exception(std::string(kNoNoise));
}
