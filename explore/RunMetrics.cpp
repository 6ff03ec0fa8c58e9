// SPDX-License-Identifier: MIT
#include "explore/RunMetrics.h"

#include <cmath>

namespace {

using E = ExtendedFloat;

// A metric may exceed the double range without being an error of the run: it becomes infinite.
double Round(E value) {
    return value.RoundToDouble();
}

} // namespace

MetricsObserver::MetricsObserver(const MetricsContext& context)
    : context_(context), overshootSign_(context.Setpoint >= context.StartOutput ? 1.0 : -1.0),
      settleBand_(Round(E(context.SettleFraction) * Abs(E(context.Setpoint)))) {}

void MetricsObserver::StepCompleted(const StepRecord& r) {
    const E absError = Abs(E(r.Error));
    iae_ = iae_ + absError;
    ise_ = ise_ + E(r.Error) * E(r.Error);
    itae_ = itae_ + E(r.Step) * absError;

    const double overshoot = Round(overshootSign_ * (E(r.ProcessOutput) - E(context_.Setpoint)));
    if (overshoot > metrics_.Overshoot) {
        metrics_.Overshoot = overshoot;
        metrics_.PeakStep = r.Step;
    }

    metrics_.FinalError = Round(E(context_.Setpoint) - E(r.ProcessOutput));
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
