// SPDX-License-Identifier: MIT
#include "simulation/ExtendedFloat.h"

#include "simulation/Exceptions.h"

#include <cmath>

double StoreDouble(ExtendedFloat value) {
    const double stored = value.RoundToDouble();
    if (std::isinf(stored)) {
        throw EOverflow();
    }
    return stored;
}
