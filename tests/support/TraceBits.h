// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/SimulationState.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>

// Stored numbers are compared by their bits, never within a tolerance.
inline std::uint64_t Bits(double value) {
    return std::bit_cast<std::uint64_t>(value);
}

// Two traces of the same length with the same bits, whatever holds them.
inline bool SameBits(std::span<const double> a, std::span<const double> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](double x, double y) { return Bits(x) == Bits(y); });
}

// Of the window's SimulationState or a run's RunState, in any pairing.
template <class StateA, class StateB> bool SameState(const StateA& a, const StateB& b) {
    return a.StepCount == b.StepCount && SameBits(a.PidTrace, b.PidTrace) &&
           SameBits(a.ErrorTrace, b.ErrorTrace) && SameBits(a.OutputTrace, b.OutputTrace) &&
           Bits(a.ProcessOutput) == Bits(b.ProcessOutput);
}

// A buffer in the middle of a run: entries 0 .. last are this run's, the rest still the previous
// run's.
inline TraceBuffer GrownTrace(const TraceBuffer& now, const TraceBuffer& before, int last) {
    TraceBuffer grown = before;
    std::copy(now.begin(), now.begin() + last + 1, grown.begin());
    return grown;
}
