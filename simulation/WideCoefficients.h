// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ProcessCoefficients.h"

// The coefficients on wide numbers alone, each exact value enclosed in a ball whose precision is
// doubled until the ball decides its rounding: the same bits as the MPFR evaluation, on every
// build, WebAssembly included.
LinearCoefficients WideCoefficients(const ProcessSettings& settings);
