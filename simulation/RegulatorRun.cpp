// SPDX-License-Identifier: MIT
#include "simulation/RegulatorRun.h"

#include "simulation/ExtendedFloat.h"

#include <cmath>

namespace {

// x87 leaves the sine of such arguments unreduced; the process then reads 0.
constexpr long double kSineArgumentLimit = 0x1p63L;

RegulatorParameters ReadParameters(RegulatorHost& host) {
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

} // namespace

double ProcessModel(int step, double regulatorOutput) {
    const long double argument =
        (static_cast<long double>(step) - static_cast<long double>(regulatorOutput)) / 40.0L;
    const long double sine = std::fabs(argument) >= kSineArgumentLimit ? 0.0L : sinl(argument);
    return StoreDouble(10.0L * sine);
}

void RunRegulator(SimulationState& state, RegulatorHost& host, StepObserver* observer) {
    for (SeriesIndex series :
         {SeriesIndex::PreviousPid, SeriesIndex::Pid, SeriesIndex::Error, SeriesIndex::Output}) {
        host.ClearSeries(series);
    }
    host.ShowTrace(SeriesIndex::PreviousPid, state.PidTrace);

    const double timeStep = 0.1;
    const RegulatorParameters p = ReadParameters(host);
    double errorSum = 0.0;
    double prevError = 0.0;

    for (int k = 0; k < state.StepCount; ++k) {
        const int i = k + 1;
        using L = long double;

        const double e = StoreDouble(L(p.Setpoint) - L(state.ProcessOutput));
        host.ShowError(e);
        state.ErrorTrace[k] = e;
        host.ShowTrace(SeriesIndex::Error, state.ErrorTrace);

        // The band is open: an error on either edge empties the sum.
        if (e <= p.ErrorMin || e >= p.ErrorMax) {
            errorSum = 0.0;
        } else {
            errorSum = StoreDouble(L(errorSum) + L(e));
        }

        const double unbounded =
            StoreDouble((L(p.Kp) * L(e) + (L(p.Ki) * L(errorSum)) * L(timeStep)) +
                        ((L(e) - L(prevError)) * L(p.Kd)) / L(timeStep));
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
        if (observer != nullptr) {
            observer->StepCompleted({i, e, errorSum, unbounded, u, output});
        }
    }
    host.ShowTrace(SeriesIndex::Pid, state.PidTrace);
}
