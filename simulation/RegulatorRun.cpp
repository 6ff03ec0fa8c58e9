// SPDX-License-Identifier: MIT
#include "simulation/RegulatorRun.h"

#include "simulation/ExtendedFloat.h"
#include "simulation/ReducedSine.h"
#include "simulation/RegulatorSteps.h"

#include <bit>
#include <cstdint>

namespace {

using X = ExtendedFloat;

// Where the x87 sine leaves its argument unreduced; from here on the process reads 0.
const X kSineArgumentLimit(0x1p63);

// Relative sizes of at least four and eight units in the last place of a 64-bit significand.
const X kFourUnitsInTheLastPlace(0x1p-61);
const X kEightUnitsInTheLastPlace(0x1p-60);

double StoredOutputOfSine(X sine) {
    return StoreDouble(X(10) * sine);
}

// The stored output when every sine within the margin of `sine` gives the same one.
// Why a sine s within k units in the last place of sin(argument) settles the stored output
// when the margin is at least k + 3 units of s:
// 1. The nearest sine lies within k + 1 units of s: below s the grid is no coarser than one
//    unit, above it no coarser than two, so rounding moves at most one unit past the k.
// 2. So the exact s - margin and s + margin lie beyond it (with two units to spare), and rounding
// to nearest cannot pass
//    a grid point: low and high enclose the nearest sine. (s is never 0 here but for the
//    argument 0, where it is exact.)
// 3. StoredOutputOfSine never decreases as its sine grows (a positive factor, then two
//    roundings to nearest). So when low and high give the same double, every sine between
//    them does, the nearest one included. Comparing bits keeps 0 and -0 apart.
std::optional<double> BracketedOutput(X sine, X relativeMargin) {
    // |s| * 2^-m is at least 2^(63 - m) units of s (a 64-bit significand).
    const X margin = Abs(sine) * relativeMargin;
    const double lowOutput = StoredOutputOfSine(sine - margin);
    const double highOutput = StoredOutputOfSine(sine + margin);
    if (std::bit_cast<std::uint64_t>(lowOutput) != std::bit_cast<std::uint64_t>(highOutput)) {
        return std::nullopt;
    }
    return lowOutput;
}

} // namespace

std::optional<double> ReducedProcessOutput(ExtendedFloat argument) {
    const std::optional<X> sine = ReducedSine(argument);
    static_assert(kReducedSineUnits + 3 <= 8);
    return sine ? BracketedOutput(*sine, kEightUnitsInTheLastPlace) : std::nullopt;
}

std::optional<double> FastProcessOutput(ExtendedFloat argument) {
    // FastSine is within one unit of the true sine; four units of margin settle it.
    const std::optional<X> sine = FastSine(argument);
    return sine ? BracketedOutput(*sine, kFourUnitsInTheLastPlace) : std::nullopt;
}

double ProcessOutputAt(ExtendedFloat argument) {
    if (!(Abs(argument) < kSineArgumentLimit)) {
        return 0.0;
    }
    if (const std::optional<double> output = ReducedProcessOutput(argument)) {
        return *output;
    }
    if (const std::optional<double> output = FastProcessOutput(argument)) {
        return *output;
    }
    return StoredOutputOfSine(NearestSine(argument));
}

double ProcessModel(int step, double regulatorOutput) {
    return ProcessOutputAt((X(step) - X(regulatorOutput)) / X(40));
}

namespace {

// A caller's observer, if any.
class OptionalObserver {
public:
    explicit OptionalObserver(StepObserver* observer) : observer_(observer) {}
    void StepCompleted(const StepRecord& record) {
        if (observer_ != nullptr) {
            observer_->StepCompleted(record);
        }
    }

private:
    StepObserver* observer_;
};

} // namespace

void RunRegulator(SimulationState& state, RegulatorHost& host, StepObserver* observer) {
    OptionalObserver steps(observer);
    RunRegulatorSteps(state, host, steps);
}
