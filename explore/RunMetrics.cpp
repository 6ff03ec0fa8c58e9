// SPDX-License-Identifier: MIT
#include "explore/RunMetrics.h"

namespace {

using E = ExtendedFloat;

} // namespace

MetricsObserver::MetricsObserver(const MetricsContext& context)
    : context_(context), overshootSign_(context.Setpoint >= context.StartOutput ? 1.0 : -1.0),
      settleBand_(RoundMetric(E(context.SettleFraction) * Abs(E(context.Setpoint)))) {}

RunMetrics MetricsObserver::Result(bool stopped) const {
    RunMetrics m = metrics_;
    m.Stopped = stopped;
    m.Iae = RoundMetric(iae_);
    m.Ise = RoundMetric(ise_);
    m.Itae = RoundMetric(itae_);
    m.SettlingStep = lastStepOutsideBand_ < m.Steps ? lastStepOutsideBand_ + 1 : 0;
    return m;
}
