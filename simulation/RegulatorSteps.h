// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ExtendedFloat.h"
#include "simulation/ProcessModel.h"
#include "simulation/ProcessRun.h"
#include "simulation/RegulatorHost.h"
#include "simulation/RegulatorRun.h"
#include "simulation/SimulationState.h"

// The one source of a run's steps and formulas, for any state with SimulationState's members
// (the window's, or a RunState of any length), any host with RegulatorHost's members and any
// observer with StepCompleted. RunRegulator instantiates it with the window's virtual host;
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

// What a run carries from one step to the next besides the state.
struct StepMemory {
    double ErrorSum = 0.0;
    double PrevError = 0.0;
};

// A run's start: the chart cleared and the previous trace shown, then the parameters read.
template <class State, class Host> RegulatorParameters StartRegulatorRun(State& state, Host& host) {
    for (SeriesIndex series :
         {SeriesIndex::PreviousPid, SeriesIndex::Pid, SeriesIndex::Error, SeriesIndex::Output}) {
        host.Chart().ClearSeries(series);
    }
    host.Chart().ShowTrace(SeriesIndex::PreviousPid, state.PidTrace);
    return ReadRegulatorParameters(host);
}

// Step k + 1 of a run up to the process: the error against the setpoint active at that step
// (ActiveSetpoint) of the output as measured, with `noise` added (y + noise stored), the sum and
// the bounded regulator output, each stored and shown; raises EOverflow where a stored formula
// overflows. The process and FinishStep complete the step. Split so that a sweep can take the
// process model of several runs side by side. Always inlined: a sweep's lanes call it at every
// step, and where GCC leaves it out of line their points take a sixth longer.
template <class State, class Host>
[[gnu::always_inline]] inline StepRecord StartStep(State& state, const RegulatorParameters& p,
                                                   double setpoint, StepMemory& memory, int k,
                                                   double noise, Host& host) {
    using X = ExtendedFloat;
    const double timeStep = kTimeStep;
    // Without noise the output itself: y + 0 would turn an output of -0 into +0.
    const double measured =
        noise == 0.0 ? state.ProcessOutput : StoreDouble(X(state.ProcessOutput) + X(noise));
    const double e = StoreDouble(X(setpoint) - X(measured));
    host.ShowError(e);
    state.ErrorTrace[k] = e;
    host.Chart().ShowTrace(SeriesIndex::Error, state.ErrorTrace);

    // The band is open: an error on either edge empties the sum.
    if (e <= p.ErrorMin || e >= p.ErrorMax) {
        memory.ErrorSum = 0.0;
    } else {
        memory.ErrorSum = StoreDouble(X(memory.ErrorSum) + X(e));
    }

    const double unbounded =
        StoreDouble((X(p.Kp) * X(e) + (X(p.Ki) * X(memory.ErrorSum)) * X(timeStep)) +
                    ((X(e) - X(memory.PrevError)) * X(p.Kd)) / X(timeStep));
    // Two separate tests; the upper one comes last and wins for a negative bound.
    double u = unbounded;
    if (u < -p.OutputBound) {
        u = -p.OutputBound;
    }
    if (u > p.OutputBound) {
        u = p.OutputBound;
    }
    state.PidTrace[k] = u;
    return {k + 1, e, memory.ErrorSum, unbounded, u, 0.0, noise, setpoint, measured};
}

// The rest of the step StartStep began, given the process output the process gave for it.
template <class State, class Host, class Observer>
void FinishStep(State& state, StepMemory& memory, int k, StepRecord record, double output,
                Host& host, Observer& observer) {
    state.ProcessOutput = output;
    state.OutputTrace[k] = output;
    host.ShowOutput(output);
    memory.PrevError = record.Error;

    host.Delay(1);
    host.Chart().ShowTrace(SeriesIndex::Pid, state.PidTrace);
    host.Chart().ShowTrace(SeriesIndex::Output, state.OutputTrace);
    record.ProcessOutput = output;
    observer.StepCompleted(record);
}

// Step k + 1 of a run; raises EOverflow where a stored formula overflows.
template <class State, class Host, class Observer>
void RegulatorStep(State& state, const RegulatorParameters& p, const Scenario& scenario,
                   ProcessRun& process, StepMemory& memory, int k, Host& host, Observer& observer) {
    const StepRecord record = StartStep(state, p, ActiveSetpoint(scenario, k + 1, p.Setpoint),
                                        memory, k, process.Noise(k + 1), host);
    const double input = process.Input(record.Step, record.RegulatorOutput);
    FinishStep(state, memory, k, record, process.Output(record.Step, input), host, observer);
}

// A run's end, after its last step.
template <class State, class Host> void EndRegulatorRun(State& state, Host& host) {
    host.Chart().ShowTrace(SeriesIndex::Pid, state.PidTrace);
}

template <class State, class Host, class Observer>
void RunRegulatorSteps(State& state, Host& host, Observer& observer, const Scenario& scenario = {},
                       std::uint64_t run = 1) {
    const RegulatorParameters p = StartRegulatorRun(state, host);
    ProcessRun process(scenario, state.ProcessOutput, run);
    StepMemory memory;
    for (int k = 0; k < state.StepCount; ++k) {
        RegulatorStep(state, p, scenario, process, memory, k, host, observer);
    }
    EndRegulatorRun(state, host);
}
