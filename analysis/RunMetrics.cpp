// SPDX-License-Identifier: MIT
#include "analysis/RunMetrics.h"

#include <algorithm>

namespace {

using E = ExtendedFloat;

} // namespace

// Turns the errors and outputs recorded at each step into the figures of a run. StepCompleted
// fills two traces, step k at index k - 1, and Result then picks the setpoint step the figures are
// of, makes one pass over the recorded steps, and converts the sums and step numbers found there
// into rounded values and times. The steady-state mean and the disturbance figures read the
// outputs again afterwards. The traces start unset, so a reader must stay within the smaller of
// steps_ and context_.Steps.
MetricsObserver::MetricsObserver(const MetricsContext& context)
    : context_(context), errors_(context.Steps, RunTrace::Start::Unset),
      outputs_(context.Steps, RunTrace::Start::Unset) {}

MetricsObserver::ActiveStep MetricsObserver::activeStep() const {
    const int s = context_.SetpointStep;
    // Until step s has completed, the figures stay those of the first setpoint: with s = 50 and a
    // run stopped after 30 steps, FirstStep is 1. The bound also keeps the index s - 2 below
    // within the recorded outputs.
    const bool stepped = s >= 1 && s <= std::min(steps_, context_.Steps);
    ActiveStep a{context_.Setpoint, context_.StartOutput, 1, E(0.0), E(0.0), 0.0};
    if (stepped) {
        a.Setpoint = context_.Setpoint2;
        // With s = 50 this is outputs_[48], the output after step 49. Step 1 has no output before
        // it, so it starts from the run's own.
        a.StartOutput = s == 1 ? context_.StartOutput : outputs_[s - 2];
        a.FirstStep = s;
    }
    a.Direction = E(a.Setpoint >= a.StartOutput ? 1.0 : -1.0);
    a.Size = Abs(E(a.Setpoint) - E(a.StartOutput));
    // A step from 20 to 70 with a fraction of 0.02 gives a half-width of 1. A step of size 0 gives
    // a band of 0, which only an exact output meets.
    a.SettleBand = context_.Settings.SettleHalfWidth
                       ? *context_.Settings.SettleHalfWidth
                       : RoundMetric(E(context_.Settings.SettleFraction) * a.Size);
    return a;
}

std::optional<double> MetricsObserver::steadyStateError(const ActiveStep& active) const {
    const std::uint64_t tail = context_.Settings.Tail;
    const int steps = steps_;
    // Only outputs that answer the active setpoint may enter the mean: with 100 steps and
    // FirstStep 96 there are 5, so a Tail of 10 gives no figure. The sign is tested before the
    // cast below, which would turn a negative count into a huge one.
    const int answering = steps - active.FirstStep + 1;
    if (tail == 0 || answering < 0 || tail > static_cast<std::uint64_t>(answering) ||
        steps > context_.Steps) {
        return std::nullopt;
    }
    E sum(0.0);
    for (int k = steps - static_cast<int>(tail) + 1; k <= steps; ++k) {
        sum = sum + (E(active.Setpoint) - E(outputs_[k - 1]));
    }
    return RoundMetric(sum / E(static_cast<std::int32_t>(tail)));
}

double MetricsObserver::setpointOf(int k) const {
    return context_.SetpointStep > 0 && k >= context_.SetpointStep ? context_.Setpoint2
                                                                   : context_.Setpoint;
}

double MetricsObserver::errorOf(int k) const {
    if (!context_.Noise) {
        return errors_[k - 1];
    }
    const double before = k == 1 ? context_.StartOutput : outputs_[k - 2];
    return RoundMetric(E(setpointOf(k)) - E(before));
}

// Needs k at or after active.FirstStep, where step k + 1 has the active setpoint too. The last
// recorded step has no successor, so its error is computed from its output.
double MetricsObserver::errorAfter(const ActiveStep& active, int k, int recorded) const {
    // Where step k + 1 was recorded, its error is that very expression, rounded the same way.
    return k < recorded ? errorOf(k + 1) : RoundMetric(E(active.Setpoint) - E(outputs_[k - 1]));
}

void MetricsObserver::disturbanceFigures(RunMetrics& m, double band) const {
    // A disturbance from step 0 on acts from the run's first step.
    const int first = std::max(context_.DisturbanceStep, 1);
    const int recorded = std::min(steps_, context_.Steps);
    if (context_.Disturbance == 0.0 || first > recorded) {
        return;
    }
    double peak = 0.0;
    int peakStep = first;
    // Starting at the step before the disturbance makes a run that never leaves the band return
    // after one step, 0.1 s.
    int lastStepOutsideBand = first - 1;
    for (int k = first; k <= recorded; ++k) {
        const double deviation = RoundMetric(Abs(E(setpointOf(k)) - E(outputs_[k - 1])));
        if (deviation > peak) {
            peak = deviation;
            peakStep = k;
        }
        // Written as a negation so that a NaN deviation counts as outside the band.
        if (!(deviation <= band)) {
            lastStepOutsideBand = k;
        }
    }
    const int start = first - 1;
    m.DisturbancePeak = peak;
    m.DisturbancePeakTime = StepsTime(peakStep - start);
    const int stepsInBand = m.Steps - lastStepOutsideBand;
    // m.Steps must already be set. With first = 50, the last step outside 69 and 100 steps, 31
    // steps are in the band and the return time is (70 - 49) / 10 = 2.1 s.
    if (stepsInBand > 0 && static_cast<std::uint64_t>(stepsInBand) >= context_.Settings.Tail) {
        m.DisturbanceReturnTime = StepsTime(lastStepOutsideBand + 1 - start);
    }
}

MetricsObserver::StepPass MetricsObserver::passSteps(const ActiveStep& active, int recorded) const {
    StepPass pass;
    // The loop's constants, each computed as the figures below write it, once.
    const E stepSize = active.Size;
    // Scaling the distance by ten allows comparison with 1 and 9 times the step size, without a
    // tenth that binary cannot hold exactly.
    const E tenDirection = E(10.0) * active.Direction;
    const E ninetyPercent = E(9.0) * stepSize;
    const bool upward = active.Setpoint >= active.StartOutput;
    pass.LastStepOutsideBand = active.FirstStep - 1;
    for (int k = 1; k <= recorded; ++k) {
        const double error = errorOf(k);
        const double output = outputs_[k - 1];
        const E absError = Abs(E(error));
        pass.Iae = pass.Iae + absError;
        pass.Ise = pass.Ise + E(error) * E(error);
        pass.Itae = pass.Itae + E(k - 1) * E(kTimeStep) * absError;
        // The integrals above cover the whole run; everything below belongs to the active step
        // alone.
        if (k < active.FirstStep) {
            continue;
        }

        const double finalError = errorAfter(active, k, recorded);
        // s * (y - Setpoint) rounded: s is +-1 and rounding to nearest is symmetric.
        const double overshoot = upward ? -finalError : finalError;
        // The strict comparison keeps the first step that reaches the peak, and leaves PeakStep at
        // 0 when the output never passes the setpoint.
        if (overshoot > pass.Overshoot) {
            pass.Overshoot = overshoot;
            pass.PeakStep = k;
        }
        // Ten times the distance covered from y0 towards the setpoint, against 1 and 9 tenths.
        const E covered = tenDirection * (E(output) - E(active.StartOutput));
        if (pass.TenPercentStep == 0 && !(covered < stepSize)) {
            pass.TenPercentStep = k;
        }
        if (pass.NinetyPercentStep == 0 && !(covered < ninetyPercent)) {
            pass.NinetyPercentStep = k;
        }

        pass.FinalError = finalError;
        if (!(std::fabs(finalError) <= active.SettleBand)) {
            pass.LastStepOutsideBand = k;
        }
    }
    return pass;
}

RunMetrics MetricsObserver::Result(bool stopped) const {
    RunMetrics m;
    m.Steps = steps_;
    m.Stopped = stopped;
    m.SaturatedSteps = saturatedSteps_;
    m.BandSteps = bandSteps_;
    const ActiveStep active = activeStep();
    const StepPass pass = passSteps(active, std::min(steps_, context_.Steps));
    m.Overshoot = pass.Overshoot;
    m.FinalError = pass.FinalError;
    m.Iae = RoundMetric(E(kTimeStep) * pass.Iae);
    m.Ise = RoundMetric(E(kTimeStep) * pass.Ise);
    m.Itae = RoundMetric(E(kTimeStep) * pass.Itae);
    const bool noStep = !(E(0.0) < active.Size);
    // An output that covered nine tenths has also covered one tenth, so TenPercentStep is set
    // whenever NinetyPercentStep is.
    if (!noStep && pass.NinetyPercentStep != 0) {
        m.RiseTime = StepsTime(pass.NinetyPercentStep - pass.TenPercentStep);
    }
    // Times from the step's start: the run's, or the end of the step before the setpoint step.
    const int start = active.FirstStep - 1;
    if (pass.PeakStep != 0) {
        m.PeakTime = StepsTime(pass.PeakStep - start);
    }
    if (!noStep) {
        m.OvershootPct = RoundMetric(E(100.0) * E(m.Overshoot) / active.Size);
    }
    const int stepsInBand = m.Steps - pass.LastStepOutsideBand;
    // With FirstStep 1, the last step outside 39 and 100 steps, 61 steps are in the band and the
    // settling time is 4 s.
    if (stepsInBand > 0 && static_cast<std::uint64_t>(stepsInBand) >= context_.Settings.Tail) {
        m.SettlingTime = StepsTime(pass.LastStepOutsideBand + 1 - start);
    }
    m.SteadyStateError = steadyStateError(active);
    disturbanceFigures(m, active.SettleBand);
    return m;
}
