// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ExtendedFloat.h"
#include "simulation/RegulatorHost.h"
#include "simulation/SimulationState.h"

struct RegulatorParameters {
    double ErrorMax = 0.0;
    double ErrorMin = 0.0;
    double Kp = 0.0;
    double Ki = 0.0;
    double Kd = 0.0;
    double Setpoint = 0.0;
    double OutputBound = 0.0;
};

// The stored results of one completed step.
struct StepRecord {
    int Step;
    double Error;
    double ErrorSum;
    double UnboundedOutput;
    double RegulatorOutput;
    double ProcessOutput;
    // The measurement noise added to the output the step's error was taken from.
    double Noise = 0.0;
    // The setpoint the error was taken against, and the output as the regulator measured it
    // (the previous output plus the noise), so that Error = Setpoint - Measured.
    double Setpoint = 0.0;
    double Measured = 0.0;
};

// Sees every completed step of a run; for tools that export runs.
class StepObserver {
public:
    virtual ~StepObserver() = default;
    virtual void StepCompleted(const StepRecord& record) = 0;
};

// The step time of the integral and derivative terms, in seconds: step k of a run ends at k times
// this.
inline constexpr double kTimeStep = 0.1;

// One run of StepCount steps in closed loop with the process. Errors (EConvertError,
// EOverflow) end the run where they occur; what was written before stays.
void RunRegulator(SimulationState& state, RegulatorHost& host, StepObserver* observer = nullptr);
