// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ExtendedFloat.h"
#include "simulation/RegulatorHost.h"
#include "simulation/RegulatorRun.h"
#include "simulation/SimulationState.h"

// The one source of a run's steps and formulas, for any host with RegulatorHost's members and
// any observer with StepCompleted. RunRegulator instantiates it with the window's virtual host;
// a sweep with its own host and observer, known at compile time, so that a step makes no
// virtual call and what the host does not use compiles away.

template <class Host> RegulatorParameters ReadRegulatorParameters(Host& host) {
    RegulatorParameters p;
    p.ErrorMax = StoreDouble(host.ReadField(RegulatorField::ErrorMax));
    p.ErrorMin = StoreDouble(host.ReadField(RegulatorField::ErrorMin));
    p.Kp = StoreDouble(host.ReadField(RegulatorField::Kp));
    p.Ki = StoreDouble(host.ReadField(RegulatorField::Ki));
    p.Kd = StoreDouble(host.ReadField(RegulatorField::Kd));
    p.Setpoint = StoreDouble(host.ReadField(RegulatorField::Setpoint));
    p.OutputBound = StoreDouble(host.ReadField(RegulatorField::OutputBound));
    return p;
}

template <class Host, class Observer>
void RunRegulatorSteps(SimulationState& state, Host& host, Observer& observer) {
    using X = ExtendedFloat;
    for (SeriesIndex series :
         {SeriesIndex::PreviousPid, SeriesIndex::Pid, SeriesIndex::Error, SeriesIndex::Output}) {
        host.ClearSeries(series);
    }
    host.ShowTrace(SeriesIndex::PreviousPid, state.PidTrace);

    const double timeStep = 0.1;
    const RegulatorParameters p = ReadRegulatorParameters(host);
    double errorSum = 0.0;
    double prevError = 0.0;

    for (int k = 0; k < state.StepCount; ++k) {
        const int i = k + 1;
        const double e = StoreDouble(X(p.Setpoint) - X(state.ProcessOutput));
        host.ShowError(e);
        state.ErrorTrace[k] = e;
        host.ShowTrace(SeriesIndex::Error, state.ErrorTrace);

        // The band is open: an error on either edge empties the sum.
        if (e <= p.ErrorMin || e >= p.ErrorMax) {
            errorSum = 0.0;
        } else {
            errorSum = StoreDouble(X(errorSum) + X(e));
        }

        const double unbounded =
            StoreDouble((X(p.Kp) * X(e) + (X(p.Ki) * X(errorSum)) * X(timeStep)) +
                        ((X(e) - X(prevError)) * X(p.Kd)) / X(timeStep));
        // Two separate tests; the upper one comes last and wins for a negative bound.
        double u = unbounded;
        if (u < -p.OutputBound) {
            u = -p.OutputBound;
        }
        if (u > p.OutputBound) {
            u = p.OutputBound;
        }
        state.PidTrace[k] = u;

        const double output = ProcessModel(i, u);
        state.ProcessOutput = output;
        state.OutputTrace[k] = output;
        host.ShowOutput(output);
        prevError = e;

        host.Delay(1);
        host.ShowTrace(SeriesIndex::Pid, state.PidTrace);
        host.ShowTrace(SeriesIndex::Output, state.OutputTrace);
        observer.StepCompleted({i, e, errorSum, unbounded, u, output});
    }
    host.ShowTrace(SeriesIndex::Pid, state.PidTrace);
}
