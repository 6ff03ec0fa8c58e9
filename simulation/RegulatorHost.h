// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ChartFeed.h"
#include "simulation/ExtendedFloat.h"
#include "simulation/RegulatorField.h"

// Everything a run does to its surroundings. The window implements it; a run calls it, and the
// chart it names, in exactly the order of its steps.
class RegulatorHost {
public:
    virtual ~RegulatorHost() = default;

    // The field's text as a number in extended precision; raises EConvertError.
    virtual ExtendedFloat ReadField(RegulatorField field) = 0;
    virtual void ShowError(double error) = 0;
    virtual void ShowOutput(double output) = 0;
    // The chart the run's series are shown on.
    virtual ChartFeed& Chart() = 0;
    // Pauses while the surroundings keep processing events; a nested run may happen inside.
    virtual void Delay(int milliseconds) = 0;
};
