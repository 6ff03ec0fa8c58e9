// SPDX-License-Identifier: MIT
#include "explore/RunMetrics.h"

namespace {

using E = ExtendedFloat;

// The time at which step k ends.
double StepTime(int k) {
    return RoundMetric(E(k) * E(kTimeStep));
}

} // namespace

// Equal setpoint and start output count as an upward step. A given half-width takes precedence
// over the fraction; otherwise a fraction of 0.02 and a step from 0 to 50 give a band of 1. The
// band reads stepSize_, which must therefore be initialised before it.
MetricsObserver::MetricsObserver(const MetricsContext& context)
    : context_(context), direction_(context.Setpoint >= context.StartOutput ? 1.0 : -1.0),
      stepSize_(Abs(E(context.Setpoint) - E(context.StartOutput))),
      settleBand_(context.Settings.SettleHalfWidth
                      ? *context.Settings.SettleHalfWidth
                      : RoundMetric(E(context.Settings.SettleFraction) * stepSize_)) {}

std::optional<double> MetricsObserver::steadyStateError() const {
    const std::uint64_t tail = context_.Settings.Tail;
    const int steps = metrics_.Steps;
    if (tail == 0 || tail > static_cast<std::uint64_t>(steps) || steps > kTraceCapacity) {
        return std::nullopt;
    }
    E sum(0.0);
    // With 100 steps and a tail of 10, k runs from 91 to 100 and reads outputs_[90] to
    // outputs_[99].
    for (int k = steps - static_cast<int>(tail) + 1; k <= steps; ++k) {
        sum = sum + (E(context_.Setpoint) - E(outputs_[static_cast<std::size_t>(k - 1)]));
    }
    return RoundMetric(sum / E(static_cast<std::int32_t>(tail)));
}

RunMetrics MetricsObserver::Result(bool stopped) const {
    RunMetrics m = metrics_;
    m.Stopped = stopped;
    m.Iae = RoundMetric(E(kTimeStep) * iae_);
    m.Ise = RoundMetric(E(kTimeStep) * ise_);
    m.Itae = RoundMetric(E(kTimeStep) * itae_);
    // Written as a negation so that a step size that is not a number also counts as no step, which
    // skips the rise time and the percentage that divides by it.
    const bool noStep = !(E(0.0) < stepSize_);
    if (!noStep && ninetyPercentStep_ != 0) {
        m.RiseTime = RoundMetric(E(ninetyPercentStep_ - tenPercentStep_) * E(kTimeStep));
    }
    if (peakStep_ != 0) {
        m.PeakTime = StepTime(peakStep_);
    }
    if (!noStep) {
        m.OvershootPct = RoundMetric(E(100.0) * E(m.Overshoot) / stepSize_);
    }
    // If step 40 of 100 was the last outside the band, settling is the end of step 41. If the last
    // step was outside, no time is set.
    if (lastStepOutsideBand_ < m.Steps) {
        m.SettlingTime = StepTime(lastStepOutsideBand_ + 1);
    }
    m.SteadyStateError = steadyStateError();
    return m;
}
