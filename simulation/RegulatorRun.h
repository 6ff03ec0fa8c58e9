// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ExtendedFloat.h"
#include "simulation/RegulatorHost.h"
#include "simulation/SimulationState.h"

#include <optional>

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

// The built-in process: 10 * sin((step - u) / 40), every intermediate in extended precision, the
// sine rounded to nearest and taken as 0 for arguments of magnitude 2^63 or more.
double ProcessModel(int step, double regulatorOutput);

// The stored process output for a sine argument: 10 * sin(argument) as ProcessModel gives it.
double ProcessOutputAt(ExtendedFloat argument);

// The same output from ReducedSine alone, or nothing when ReducedSine cannot decide it.
std::optional<double> ReducedProcessOutput(ExtendedFloat argument);

// The same output from FastSine alone, or nothing when FastSine cannot decide it and the sine
// must be computed to nearest.
std::optional<double> FastProcessOutput(ExtendedFloat argument);

// One run of StepCount steps in closed loop with the process. Errors (EConvertError,
// EOverflow) end the run where they occur; what was written before stays.
void RunRegulator(SimulationState& state, RegulatorHost& host, StepObserver* observer = nullptr);
