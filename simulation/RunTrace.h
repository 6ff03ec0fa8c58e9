// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/SimulationState.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The values of a run's steps, one per step, for a run of any length: up to the window's
// kTraceCapacity in place, so that the many short runs of a sweep allocate nothing, and a
// longer run on the heap.
class RunTrace {
public:
    // Chosen by the caller: a trace the chart may show starts at zero; one that is only read
    // back where it was written needs no filling.
    enum class Start { Zeroed, Unset };

    explicit RunTrace(int length = kTraceCapacity, Start start = Start::Zeroed)
        : length_(std::max(length, 0)) {
        if (length_ > kTraceCapacity) {
            heap_.assign(static_cast<std::size_t>(length_), 0.0);
        } else if (start == Start::Zeroed) {
            std::fill_n(inline_.begin(), length_, 0.0);
        }
    }

    int Length() const { return length_; }
    double& operator[](int k) { return data()[k]; }
    double operator[](int k) const { return data()[k]; }
    std::span<const double> Values() const { return {data(), static_cast<std::size_t>(length_)}; }
    // What a chart is shown: the whole trace, as the window shows its buffers.
    operator std::span<const double>() const { return Values(); }

private:
    double* data() { return length_ > kTraceCapacity ? heap_.data() : inline_.data(); }
    const double* data() const { return length_ > kTraceCapacity ? heap_.data() : inline_.data(); }

    int length_;
    std::array<double, kTraceCapacity> inline_;
    std::vector<double> heap_;
};

// The state of a run of the analysis side: SimulationState's members with traces of the run's
// own length. The window keeps its SimulationState of 100 steps.
struct RunState {
    explicit RunState(int steps = kTraceCapacity)
        : StepCount(steps), PidTrace(steps), ErrorTrace(steps), OutputTrace(steps) {}
    std::int32_t StepCount;
    RunTrace PidTrace;
    RunTrace ErrorTrace;
    RunTrace OutputTrace;
    double ProcessOutput = 0.0;
};
