// SPDX-License-Identifier: MIT
#include "analysis/RunMetrics.h"

#include <algorithm>

namespace {

using E = ExtendedFloat;

} // namespace

MetricsObserver::MetricsObserver(const MetricsContext& context)
    : context_(context), direction_(context.Setpoint >= context.StartOutput ? 1.0 : -1.0),
      stepSize_(Abs(E(context.Setpoint) - E(context.StartOutput))),
      settleBand_(context.Settings.SettleHalfWidth
                      ? *context.Settings.SettleHalfWidth
                      : RoundMetric(E(context.Settings.SettleFraction) * stepSize_)) {}

std::optional<double> MetricsObserver::steadyStateError() const {
    const std::uint64_t tail = context_.Settings.Tail;
    const int steps = steps_;
    if (tail == 0 || tail > static_cast<std::uint64_t>(steps) || steps > kTraceCapacity) {
        return std::nullopt;
    }
    E sum(0.0);
    for (int k = steps - static_cast<int>(tail) + 1; k <= steps; ++k) {
        sum = sum + (E(context_.Setpoint) - E(outputs_[static_cast<std::size_t>(k - 1)]));
    }
    return RoundMetric(sum / E(static_cast<std::int32_t>(tail)));
}

double MetricsObserver::errorAfter(int k, int recorded) const {
    // Where step k + 1 was recorded, its error is that very expression, rounded the same way.
    return k < recorded
               ? errors_[static_cast<std::size_t>(k)]
               : RoundMetric(E(context_.Setpoint) - E(outputs_[static_cast<std::size_t>(k - 1)]));
}

RunMetrics MetricsObserver::Result(bool stopped) const {
    RunMetrics m;
    m.Steps = steps_;
    m.Stopped = stopped;
    m.SaturatedSteps = saturatedSteps_;
    m.BandSteps = bandSteps_;
    E iae(0.0);
    E ise(0.0);
    E itae(0.0);
    int peakStep = 0;
    int tenPercentStep = 0;
    int ninetyPercentStep = 0;
    int lastStepOutsideBand = 0;
    const int recorded = std::min(steps_, kTraceCapacity);
    // The loop's constants, each computed as the figures below write it, once.
    const E direction = direction_;
    const E stepSize = stepSize_;
    const E tenDirection = E(10.0) * direction;
    const E ninetyPercent = E(9.0) * stepSize;
    const bool upward = context_.Setpoint >= context_.StartOutput;
    for (int k = 1; k <= recorded; ++k) {
        const double error = errors_[static_cast<std::size_t>(k - 1)];
        const double output = outputs_[static_cast<std::size_t>(k - 1)];
        const E absError = Abs(E(error));
        iae = iae + absError;
        ise = ise + E(error) * E(error);
        itae = itae + E(k - 1) * E(kTimeStep) * absError;

        const double finalError = errorAfter(k, recorded);
        // s * (y - Setpoint) rounded: s is +-1 and rounding to nearest is symmetric.
        const double overshoot = upward ? -finalError : finalError;
        if (overshoot > m.Overshoot) {
            m.Overshoot = overshoot;
            peakStep = k;
        }
        // Ten times the distance covered from y0 towards the setpoint, against 1 and 9 tenths.
        const E covered = tenDirection * (E(output) - E(context_.StartOutput));
        if (tenPercentStep == 0 && !(covered < stepSize)) {
            tenPercentStep = k;
        }
        if (ninetyPercentStep == 0 && !(covered < ninetyPercent)) {
            ninetyPercentStep = k;
        }

        m.FinalError = finalError;
        if (!(std::fabs(finalError) <= settleBand_)) {
            lastStepOutsideBand = k;
        }
    }
    m.Iae = RoundMetric(E(kTimeStep) * iae);
    m.Ise = RoundMetric(E(kTimeStep) * ise);
    m.Itae = RoundMetric(E(kTimeStep) * itae);
    const bool noStep = !(E(0.0) < stepSize_);
    if (!noStep && ninetyPercentStep != 0) {
        m.RiseTime = StepsTime(ninetyPercentStep - tenPercentStep);
    }
    if (peakStep != 0) {
        m.PeakTime = StepsTime(peakStep);
    }
    if (!noStep) {
        m.OvershootPct = RoundMetric(E(100.0) * E(m.Overshoot) / stepSize_);
    }
    const int stepsInBand = m.Steps - lastStepOutsideBand;
    if (stepsInBand > 0 && static_cast<std::uint64_t>(stepsInBand) >= context_.Settings.Tail) {
        m.SettlingTime = StepsTime(lastStepOutsideBand + 1);
    }
    m.SteadyStateError = steadyStateError();
    return m;
}
