// SPDX-License-Identifier: MIT
#include "explore/RunMetrics.h"

#include <cmath>

namespace {

using L = long double;

// A metric may exceed the double range without being an error of the run: it becomes infinite.
double Round(L value) {
    return static_cast<double>(value);
}

} // namespace

MetricsObserver::MetricsObserver(const MetricsContext& context)
    : context_(context), overshootSign_(context.Setpoint >= context.StartOutput ? 1.0L : -1.0L),
      settleBand_(Round(L(context.SettleFraction) * std::fabs(L(context.Setpoint)))) {}

void MetricsObserver::StepCompleted(const StepRecord& r) {
    const L absError = std::fabs(L(r.Error));
    iae_ += absError;
    ise_ += L(r.Error) * L(r.Error);
    itae_ += L(r.Step) * absError;

    const double overshoot = Round(overshootSign_ * (L(r.ProcessOutput) - L(context_.Setpoint)));
    if (overshoot > metrics_.Overshoot) {
        metrics_.Overshoot = overshoot;
        metrics_.PeakStep = r.Step;
    }

    metrics_.FinalError = Round(L(context_.Setpoint) - L(r.ProcessOutput));
    if (!(std::fabs(metrics_.FinalError) <= settleBand_)) {
        lastStepOutsideBand_ = r.Step;
    }
    if (r.RegulatorOutput != r.UnboundedOutput) {
        ++metrics_.SaturatedSteps;
    }
    if (r.Error > context_.ErrorMin && r.Error < context_.ErrorMax) {
        ++metrics_.BandSteps;
    }
    metrics_.Steps = r.Step;
}

RunMetrics MetricsObserver::Result(bool stopped) const {
    RunMetrics m = metrics_;
    m.Stopped = stopped;
    m.Iae = Round(iae_);
    m.Ise = Round(ise_);
    m.Itae = Round(itae_);
    m.SettlingStep = lastStepOutsideBand_ < m.Steps ? lastStepOutsideBand_ + 1 : 0;
    return m;
}
