// SPDX-License-Identifier: MIT
#include "simulation/ProcessModel.h"

namespace {

using X = ExtendedFloat;

// Where the x87 sine leaves its argument unreduced; from here on the process reads 0.
const X kSineArgumentLimit(0x1p63);

// Within one unit in the last place of the true sine: a relative error below 2 * 2^-64.
constexpr int kFastSineUnits = 2;

} // namespace

std::optional<double> FastProcessOutput(ExtendedFloat argument) {
    const std::optional<X> sine = FastSine(argument);
    return sine ? SettledOutput(*sine, kFastSineUnits) : std::nullopt;
}

double ProcessOutputSlowly(ExtendedFloat argument) {
    if (!(Abs(argument) < kSineArgumentLimit)) {
        return 0.0;
    }
    if (const std::optional<X> sine = ReducedNearestSine(argument)) {
        return StoreDouble(X(10) * *sine);
    }
    if (const std::optional<double> output = FastProcessOutput(argument)) {
        return *output;
    }
    return StoreDouble(X(10) * NearestSine(argument));
}
