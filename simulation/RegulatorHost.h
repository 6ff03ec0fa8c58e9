// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ExtendedFloat.h"
#include "simulation/SimulationState.h"

// The seven parameter fields, in the order a run reads them.
enum class RegulatorField { ErrorMax, ErrorMin, Kp, Ki, Kd, Setpoint, OutputBound };

// The chart series a run addresses, by their position in the chart.
enum class SeriesIndex { PreviousPid = 0, Pid = 1, Error = 2, Output = 3 };

// Everything a run does to its surroundings. The window implements it; a run calls it in
// exactly the order of its steps.
class RegulatorHost {
public:
    virtual ~RegulatorHost() = default;

    // The field's text as a number in extended precision; raises EConvertError.
    virtual ExtendedFloat ReadField(RegulatorField field) = 0;
    virtual void ShowError(double error) = 0;
    virtual void ShowOutput(double output) = 0;
    virtual void ClearSeries(SeriesIndex series) = 0;
    virtual void ShowTrace(SeriesIndex series, const TraceBuffer& buffer) = 0;
    // Pauses while the surroundings keep processing events; a nested run may happen inside.
    virtual void Delay(int milliseconds) = 0;
};
