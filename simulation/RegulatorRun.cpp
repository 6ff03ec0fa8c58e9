// SPDX-License-Identifier: MIT
#include "simulation/RegulatorRun.h"

#include "simulation/ExtendedFloat.h"

#include <bit>
#include <cstdint>

namespace {

using X = ExtendedFloat;

// Where the x87 sine leaves its argument unreduced; from here on the process reads 0.
const X kSineArgumentLimit(0x1p63);

// The relative size of at least four units in the last place of a 64-bit significand.
const X kFourUnitsInTheLastPlace(0x1p-61);

double StoredOutputOfSine(X sine) {
    return StoreDouble(X(10) * sine);
}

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

std::optional<double> FastProcessOutput(ExtendedFloat argument) {
    const std::optional<X> sine = FastSine(argument);
    if (!sine) {
        return std::nullopt;
    }
    // Why FastSine's value s can settle the stored output without the nearest sine:
    // 1. s is within one unit in the last place of sin(argument), so the nearest sine is s or
    //    one of its two neighbours on the extended grid.
    // 2. margin = |s| * 2^-61 is at least four units of s (a 64-bit significand). Below s the
    //    grid is no coarser than one unit, and the second grid point above s is at most three
    //    units away, so the exact s - margin and s + margin lie beyond the second neighbours
    //    of s. Rounding to nearest cannot pass a grid point, so low and high enclose the
    //    nearest sine. (s = 0 only for the argument 0, where it is exact.)
    // 3. StoredOutputOfSine never decreases as its sine grows (a positive factor, then two
    //    roundings to nearest). So when low and high give the same double, every sine between
    //    them does, the nearest one included. Comparing bits keeps 0 and -0 apart.
    const X margin = Abs(*sine) * kFourUnitsInTheLastPlace;
    const X low = *sine - margin;
    const X high = *sine + margin;
    const double lowOutput = StoredOutputOfSine(low);
    const double highOutput = StoredOutputOfSine(high);
    if (std::bit_cast<std::uint64_t>(lowOutput) != std::bit_cast<std::uint64_t>(highOutput)) {
        return std::nullopt;
    }
    return lowOutput;
}

double ProcessOutputAt(ExtendedFloat argument) {
    if (!(Abs(argument) < kSineArgumentLimit)) {
        return 0.0;
    }
    if (const std::optional<double> output = FastProcessOutput(argument)) {
        return *output;
    }
    return StoredOutputOfSine(NearestSine(argument));
}

double ProcessModel(int step, double regulatorOutput) {
    return ProcessOutputAt((X(step) - X(regulatorOutput)) / X(40));
}

void RunRegulator(SimulationState& state, RegulatorHost& host, StepObserver* observer) {
    ChartFeed& chart = host.Chart();
    for (SeriesIndex series :
         {SeriesIndex::PreviousPid, SeriesIndex::Pid, SeriesIndex::Error, SeriesIndex::Output}) {
        chart.ClearSeries(series);
    }
    chart.ShowTrace(SeriesIndex::PreviousPid, state.PidTrace);

    const double timeStep = kTimeStep;
    const RegulatorParameters p = ReadParameters(host);
    double errorSum = 0.0;
    double prevError = 0.0;

    for (int k = 0; k < state.StepCount; ++k) {
        const int i = k + 1;
        const double e = StoreDouble(X(p.Setpoint) - X(state.ProcessOutput));
        host.ShowError(e);
        state.ErrorTrace[k] = e;
        chart.ShowTrace(SeriesIndex::Error, state.ErrorTrace);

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
        chart.ShowTrace(SeriesIndex::Pid, state.PidTrace);
        chart.ShowTrace(SeriesIndex::Output, state.OutputTrace);
        if (observer != nullptr) {
            observer->StepCompleted({i, e, errorSum, unbounded, u, output});
        }
    }
    chart.ShowTrace(SeriesIndex::Pid, state.PidTrace);
}
