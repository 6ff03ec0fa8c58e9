// SPDX-License-Identifier: MIT
#include "simulation/ProcessRun.h"

#include "simulation/MeasurementNoise.h"

#include <optional>
#include <utility>

namespace {

// The coefficients of the last process a run on this thread computed: the points of a sweep
// over the gains share their process, and computing its coefficients costs more than its run.
const LinearCoefficients& CoefficientsOf(const ProcessSettings& settings) {
    // One entry per thread needs no lock. The returned reference holds only until the next call on
    // this thread with other settings, so the constructor copies it into c_.
    thread_local std::optional<std::pair<ProcessSettings, LinearCoefficients>> last;
    if (!last || !(last->first == settings)) {
        last.emplace(settings, ComputeCoefficients(settings));
    }
    return last->second;
}

} // namespace

ProcessRun::ProcessRun(const Scenario& scenario, double startOutput, std::uint64_t run)
    : kind_(scenario.Process.Kind), disturbance_(scenario.Disturbance),
      disturbanceStep_(scenario.DisturbanceStep), noise_(scenario.Noise),
      noiseSeed_(scenario.NoiseSeed), run_(run), output_(startOutput),
      previousOutput_(startOutput) {
    // The sine leaves inputs_ empty, which is why Output must branch away before LinearOutput
    // indexes the ring.
    if (kind_ == ProcessKind::Sine) {
        return;
    }
    c_ = CoefficientsOf(scenario.Process);
    firstOrder_ = kind_ == ProcessKind::Lag1 || kind_ == ProcessKind::Fopdt;
    delay_ =
        kind_ == ProcessKind::Fopdt ? static_cast<std::size_t>(scenario.Process.DelaySteps) : 0;
    // Two slots beyond the delay hold v_k and v_(k-n-1); the zeros are the inputs at rest before
    // the run.
    inputs_.assign(delay_ + 2, 0.0);
}

double ProcessRun::LinearOutput(double v) {
    using X = ExtendedFloat;
    const std::size_t size = inputs_.size();
    // With a delay of 3 the ring has 5 slots: the first call writes slot 1, then acting = 1 + 5 -
    // 3 = 3 and before = 2, both still 0. Adding size first keeps the unsigned difference from
    // wrapping.
    newest_ = newest_ + 1 == size ? 0 : newest_ + 1;
    inputs_[newest_] = v;
    // v_(k-n) and v_(k-n-1)
    const std::size_t acting = newest_ >= delay_ ? newest_ - delay_ : newest_ + size - delay_;
    const std::size_t before = acting == 0 ? size - 1 : acting - 1;
    double next;
    if (firstOrder_) {
        next = StoreDouble(c_.C1 * X(output_) + c_.B1 * X(inputs_[acting]));
    } else {
        next = StoreDouble(
            ((c_.C1 * X(output_) - c_.C2 * X(previousOutput_)) + c_.B1 * X(inputs_[acting])) +
            c_.B2 * X(inputs_[before]));
    }
    // y_k must move to previousOutput_ before next overwrites it.
    previousOutput_ = output_;
    output_ = next;
    return next;
}

double ProcessRun::DrawNoise(int step) const {
    return StoreDouble(
        ExtendedFloat(noise_) *
        RememberedStandardNormal(noiseSeed_, run_, static_cast<std::uint64_t>(step)));
}
