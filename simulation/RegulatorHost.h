// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/SimulationState.h"

// The seven parameter fields, in the order a run reads them.
enum class RegulatorField { ErrorMax, ErrorMin, Kp, Ki, Kd, Setpoint, OutputBound };

// Chart series a run addresses by index.
enum SeriesIndex : int {
    PreviousPidSeries = 0,
    PidSeries = 1,
    ErrorSeries = 2,
    OutputSeries = 3,
};

// Everything a run does to its surroundings. The window implements it; a run calls it in
// exactly the order of its steps.
class RegulatorHost {
public:
    virtual ~RegulatorHost() = default;

    // The field's text as a number in extended precision; raises EConvertError.
    virtual long double ReadField(RegulatorField field) = 0;
    virtual void ShowError(double error) = 0;
    virtual void ShowOutput(double output) = 0;
    virtual void ClearSeries(int series) = 0;
    virtual void ShowTrace(int series, const TraceBuffer& buffer) = 0;
    // Pauses while the surroundings keep processing events; a nested run may happen inside.
    virtual void Delay(int milliseconds) = 0;
};
