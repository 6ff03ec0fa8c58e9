// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ExtendedFloat.h"
#include "simulation/ReducedSine.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// The built-in process: 10 * sin((step - u) / 40), every intermediate in extended precision, the
// sine rounded to nearest and taken as 0 for arguments of magnitude 2^63 or more.
inline double ProcessModel(int step, double regulatorOutput);

// The stored process output for a sine argument: 10 * sin(argument) as ProcessModel gives it.
inline double ProcessOutputAt(ExtendedFloat argument);

// The stored output 10 * sin(x) from a sine whose relative error is below units * 2^-64, or
// nothing when such a sine does not settle it.
inline std::optional<double> SettledOutput(ExtendedFloat sine, int units);

// The same output from ReducedSine alone, or nothing when ReducedSine cannot decide it.
inline std::optional<double> ReducedProcessOutput(ExtendedFloat argument);

// The same output from FastSine alone, or nothing when FastSine cannot decide it and the sine
// must be computed to nearest.
std::optional<double> FastProcessOutput(ExtendedFloat argument);

// ProcessOutputAt where ReducedSine cannot decide: 0 beyond the sine's limit, else the sine to
// nearest from ReducedNearestSine, or settled from FastSine, or MPFR's. Out of line: one argument
// in a hundred comes here.
double ProcessOutputSlowly(ExtendedFloat argument);

// Why a sine s with relative error below k * 2^-64 settles the stored output when the 11 bits
// that rounding t = 10 s to double drops lie at least k + 4 from half a double's unit, 0x400
// (all relative errors below in units of 2^-64, at most 1 per rounding):
// 1. The stored output is the double of w, ten times the nearest sine n, rounded. n is within
//    k + 1 of sin x, so |t - w| <= |t - 10 s| + 10 |s - n| + |10 n - w| is within k + 3 of |t|,
//    less than k + 4 units in the last place of t, as |t| is below 2^64 of them.
// 2. Rounding to double is monotone and changes only at the midpoints between doubles. Within
//    t's binade those lie where the dropped bits are 0x400; the nearest midpoint outside it is
//    512 units of t away. So w and t, less than k + 4 units apart with no midpoint between or at
//    them, round to the same double. The sine is 0 only for the argument 0, where it is exact.
inline std::optional<double> SettledOutput(ExtendedFloat sine, int units) {
    const ExtendedFloat tenTimes = ExtendedFloat(10) * sine;
    const auto dropped = static_cast<std::int64_t>(tenTimes.Bits().Significand & 0x7FF) - 0x400;
    if ((dropped < 0 ? -dropped : dropped) < units + 4) {
        return std::nullopt;
    }
    // |t| <= 10: no overflow.
    return tenTimes.RoundToDouble();
}

inline std::optional<double> ReducedProcessOutput(ExtendedFloat argument) {
    const std::optional<ExtendedFloat> sine = ReducedSine(argument);
    return sine ? SettledOutput(*sine, kReducedSineUnits) : std::nullopt;
}

inline double ProcessOutputAt(ExtendedFloat argument) {
    // ReducedSine gives nothing for arguments of 2^16 or more, so the slow path handles the limit.
    if (const std::optional<double> output = ReducedProcessOutput(argument)) [[likely]] {
        return *output;
    }
    return ProcessOutputSlowly(argument);
}

// The sine's argument (step - u) / 40.
inline ExtendedFloat ProcessArgument(int step, double regulatorOutput) {
    using X = ExtendedFloat;
    return (X(step) - X(regulatorOutput)) / X(40);
}

inline double ProcessModel(int step, double regulatorOutput) {
    return ProcessOutputAt(ProcessArgument(step, regulatorOutput));
}

// ProcessModel of up to N independent runs at once, each output as ProcessModel gives it: the
// arguments and their reductions first, then the sines, so that the processor overlaps the runs'
// chains of dependent operations.
template <std::size_t N>
void ProcessModels(std::size_t count, const std::array<int, N>& steps,
                   const std::array<double, N>& regulatorOutputs, std::array<double, N>& outputs) {
    const auto argument = [&](std::size_t l) {
        return ProcessArgument(steps[l], regulatorOutputs[l]);
    };
    // Plain arrays: GCC clears a whole array of optionals, at every call, before filling it.
    std::array<ReducedArgument, N> reduced;
    std::array<bool, N> isReduced;
    for (std::size_t l = 0; l < count; ++l) {
        const std::optional<ReducedArgument> one = ReduceForSine(argument(l));
        isReduced[l] = one.has_value();
        if (one) {
            reduced[l] = *one;
        }
    }
    for (std::size_t l = 0; l < count; ++l) {
        std::optional<double> output;
        if (isReduced[l]) [[likely]] {
            output = SettledOutput(SineOfReduced(reduced[l]), kReducedSineUnits);
        }
        outputs[l] = output ? *output : ProcessOutputSlowly(argument(l));
    }
}
