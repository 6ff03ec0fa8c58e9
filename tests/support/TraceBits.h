// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/SimulationState.h"

#include <algorithm>
#include <bit>
#include <cstdint>

// Stored numbers are compared by their bits, never within a tolerance.
inline std::uint64_t Bits(double value) {
    return std::bit_cast<std::uint64_t>(value);
}

inline bool SameBits(const TraceBuffer& a, const TraceBuffer& b) {
    return std::equal(a.begin(), a.end(), b.begin(),
                      [](double x, double y) { return Bits(x) == Bits(y); });
}

inline bool SameState(const SimulationState& a, const SimulationState& b) {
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
