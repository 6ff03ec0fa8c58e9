// SPDX-License-Identifier: MIT
#pragma once

#include "analysis/RunMetrics.h"
#include "simulation/RegulatorRun.h"

#include <cstddef>
#include <utility>
#include <vector>

// What a chart over time draws of a run's steps beside its traces: the setpoint each completed
// step's error was taken against and the output the regulator measured there, entry k - 1 for
// step k, and whether any measurement carried noise.
struct StepSamples final : StepObserver {
    void StepCompleted(const StepRecord& record) override {
        Setpoints.push_back(record.Setpoint);
        Measured.push_back(record.Measured);
        Noisy = Noisy || record.Noise != 0.0;
    }

    std::vector<double> Setpoints;
    std::vector<double> Measured;
    bool Noisy = false;
};

// The setpoints of a run's steps as a staircase, its corners as (time, value): step k's setpoint
// holds from (k - 1)T to kT, and a change is a vertical jump at the step's start.
inline std::vector<std::pair<double, double>> SetpointStairs(const std::vector<double>& setpoints) {
    std::vector<std::pair<double, double>> stairs;
    for (std::size_t i = 0; i < setpoints.size(); ++i) {
        if (i == 0 || setpoints[i] != setpoints[i - 1]) {
            const double start = StepsTime(static_cast<int>(i));
            if (i > 0) {
                stairs.emplace_back(start, setpoints[i - 1]);
            }
            stairs.emplace_back(start, setpoints[i]);
        }
    }
    if (!setpoints.empty()) {
        stairs.emplace_back(StepsTime(static_cast<int>(setpoints.size())), setpoints.back());
    }
    return stairs;
}
