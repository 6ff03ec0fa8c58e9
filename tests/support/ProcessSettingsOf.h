// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/Process.h"

// A process's settings from its parameters, the dead time a whole number of steps.
inline ProcessSettings ProcessSettingsOf(ProcessKind kind, double gain, double tau, double zeta,
                                         double wn, int delaySteps = 0) {
    ProcessSettings s;
    s.Kind = kind;
    s.Gain = gain;
    s.TimeConstant = tau;
    s.Damping = zeta;
    s.NaturalFrequency = wn;
    s.DelaySteps = delaySteps;
    s.DeadTime = delaySteps / 10.0;
    return s;
}
