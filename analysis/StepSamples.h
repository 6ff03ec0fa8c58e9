// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/RegulatorRun.h"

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
