// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

constexpr int kTraceCapacity = 100;
using TraceBuffer = std::array<double, kTraceCapacity>;

// Everything that outlives a single regulator run. All members start at 0.
struct SimulationState {
    std::int32_t StepCount = 0;
    TraceBuffer PidTrace{};
    TraceBuffer ErrorTrace{};
    TraceBuffer OutputTrace{};
    double ProcessOutput = 0.0;

    // StepCount 100 and the three buffers zeroed; ProcessOutput is left alone.
    void Reset();
};
