// SPDX-License-Identifier: MIT
#include "explore/RunMetrics.h"

#include <cmath>

namespace {

using E = ExtendedFloat;

// A metric may exceed the double range without being an error of the run: it becomes infinite.
double Round(E value) {
    return value.RoundToDouble();
}

// The time at which step k ends.
double StepTime(int k) {
    return Round(E(k) * E(kTimeStep));
}

} // namespace

MetricsObserver::MetricsObserver(const MetricsContext& context)
    : context_(context), direction_(context.Setpoint >= context.StartOutput ? 1.0 : -1.0),
      stepSize_(Abs(E(context.Setpoint) - E(context.StartOutput))),
      settleBand_(context.Settings.SettleHalfWidth
                      ? *context.Settings.SettleHalfWidth
                      : Round(E(context.Settings.SettleFraction) * stepSize_)) {}

void MetricsObserver::StepCompleted(const StepRecord& r) {
    const E absError = Abs(E(r.Error));
    iae_ = iae_ + absError;
    ise_ = ise_ + E(r.Error) * E(r.Error);
    itae_ = itae_ + E(r.Step) * E(kTimeStep) * absError;

    const double overshoot = Round(direction_ * (E(r.ProcessOutput) - E(context_.Setpoint)));
    if (overshoot > metrics_.Overshoot) {
        metrics_.Overshoot = overshoot;
        peakStep_ = r.Step;
    }
    // Ten times the distance covered from y0 towards the setpoint, against 1 and 9 tenths.
    const E covered = E(10.0) * direction_ * (E(r.ProcessOutput) - E(context_.StartOutput));
    if (tenPercentStep_ == 0 && !(covered < stepSize_)) {
        tenPercentStep_ = r.Step;
    }
    if (ninetyPercentStep_ == 0 && !(covered < E(9.0) * stepSize_)) {
        ninetyPercentStep_ = r.Step;
    }

    const double finalError = Round(E(context_.Setpoint) - E(r.ProcessOutput));
    metrics_.FinalError = finalError;
    if (!(std::fabs(finalError) <= settleBand_)) {
        lastStepOutsideBand_ = r.Step;
    }
    if (r.RegulatorOutput != r.UnboundedOutput) {
        ++metrics_.SaturatedSteps;
    }
    if (r.Error > context_.ErrorMin && r.Error < context_.ErrorMax) {
        ++metrics_.BandSteps;
    }
    if (r.Step >= 1 && r.Step <= kTraceCapacity) {
        outputs_[static_cast<std::size_t>(r.Step - 1)] = r.ProcessOutput;
    }
    metrics_.Steps = r.Step;
}

std::optional<double> MetricsObserver::steadyStateError() const {
    const std::uint64_t tail = context_.Settings.Tail;
    const int steps = metrics_.Steps;
    if (tail == 0 || tail > static_cast<std::uint64_t>(steps) || steps > kTraceCapacity) {
        return std::nullopt;
    }
    E sum(0.0);
    for (int k = steps - static_cast<int>(tail) + 1; k <= steps; ++k) {
        sum = sum + (E(context_.Setpoint) - E(outputs_[static_cast<std::size_t>(k - 1)]));
    }
    return Round(sum / E(static_cast<std::int32_t>(tail)));
}

RunMetrics MetricsObserver::Result(bool stopped) const {
    RunMetrics m = metrics_;
    m.Stopped = stopped;
    m.Iae = Round(E(kTimeStep) * iae_);
    m.Ise = Round(E(kTimeStep) * ise_);
    m.Itae = Round(E(kTimeStep) * itae_);
    const bool noStep = !(E(0.0) < stepSize_);
    if (!noStep && ninetyPercentStep_ != 0) {
        m.RiseTime = Round(E(ninetyPercentStep_ - tenPercentStep_) * E(kTimeStep));
    }
    if (peakStep_ != 0) {
        m.PeakTime = StepTime(peakStep_);
    }
    if (!noStep) {
        m.OvershootPct = Round(E(100.0) * E(m.Overshoot) / stepSize_);
    }
    if (lastStepOutsideBand_ < m.Steps) {
        m.SettlingTime = StepTime(lastStepOutsideBand_ + 1);
    }
    m.SteadyStateError = steadyStateError();
    return m;
}
