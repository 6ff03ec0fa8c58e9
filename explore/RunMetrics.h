// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ExtendedFloat.h"
#include "simulation/RegulatorRun.h"

#include <cmath>
#include <cstdint>

// How good one run's transient was, over its completed steps k = 1 .. Steps. Every figure is
// evaluated in extended precision and rounded to double once, like the run's own formulas.
struct RunMetrics {
    int Steps = 0;        // completed steps: 100, or fewer when the run stopped on an error
    bool Stopped = false; // the run ended on an error
    double Iae = 0.0;     // sum of |e|
    double Ise = 0.0;     // sum of e^2
    double Itae = 0.0;    // sum of k * |e|
    // max(0, max of s * (y - Setpoint)), s = +1 when Setpoint >= the output the run started
    // from, else -1; PeakStep is the first step reaching it, 0 without overshoot.
    double Overshoot = 0.0;
    int PeakStep = 0;
    // First step from which |Setpoint - y| <= settle fraction * |Setpoint| up to the last
    // completed step; 0 when there is none.
    int SettlingStep = 0;
    int SaturatedSteps = 0;  // u was bounded: u != u_unbounded
    int BandSteps = 0;       // ErrorMin < e < ErrorMax: the error was accumulated
    double FinalError = 0.0; // Setpoint - y of the last completed step; 0 without one
};

// What the metrics need to know of a run besides its steps.
struct MetricsContext {
    double Setpoint = 0.0;
    double StartOutput = 0.0; // the process output the run started from
    double ErrorMin = 0.0;
    double ErrorMax = 0.0;
    double SettleFraction = 0.02;
};

// A metric may exceed the double range without being an error of the run: it becomes infinite.
inline double RoundMetric(ExtendedFloat value) {
    return value.RoundToDouble();
}

// Computes the metrics of one run from its completed steps; no allocation, no output.
class MetricsObserver final : public StepObserver {
public:
    explicit MetricsObserver(const MetricsContext& context);

    void StepCompleted(const StepRecord& record) override;
    // The metrics of the steps seen so far; `stopped` tells whether the run ended on an error.
    RunMetrics Result(bool stopped) const;

private:
    MetricsContext context_;
    ExtendedFloat overshootSign_;
    double settleBand_;
    ExtendedFloat iae_{0.0};
    ExtendedFloat ise_{0.0};
    ExtendedFloat itae_{0.0};
    RunMetrics metrics_;
    int lastStepOutsideBand_ = 0;
};

// Inline: a sweep calls it for every step of every point.
inline void MetricsObserver::StepCompleted(const StepRecord& r) {
    using E = ExtendedFloat;
    const E absError = Abs(E(r.Error));
    iae_ = iae_ + absError;
    ise_ = ise_ + E(r.Error) * E(r.Error);
    itae_ = itae_ + E(r.Step) * absError;

    const double overshoot =
        RoundMetric(overshootSign_ * (E(r.ProcessOutput) - E(context_.Setpoint)));
    if (overshoot > metrics_.Overshoot) {
        metrics_.Overshoot = overshoot;
        metrics_.PeakStep = r.Step;
    }

    metrics_.FinalError = RoundMetric(E(context_.Setpoint) - E(r.ProcessOutput));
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
