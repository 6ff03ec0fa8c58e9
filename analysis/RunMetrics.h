// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ExtendedFloat.h"
#include "simulation/RegulatorRun.h"
#include "simulation/RunTrace.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

// How good one run's transient was, over its completed steps k = 1 .. Steps, step k ending at
// time k * T (T = kTimeStep seconds) with the output y_k. The error e of step k is
// Setpoint - y_(k-1), the output at (k - 1) * T, y_0 being the output the run started from, so
// the integrals are left-rectangle sums over the error at 0, T, ..., (Steps - 1) * T. The step
// of a run is Setpoint - y0. Every figure is evaluated in extended precision and rounded to
// double once, like the run's own formulas; a figure that does not exist for the run is empty.
struct RunMetrics {
    int Steps = 0;        // completed steps: the run's length, or fewer when it stopped on an error
    bool Stopped = false; // the run ended on an error
    double Iae = 0.0;     // T * sum of |e|
    double Ise = 0.0;     // T * sum of e^2
    double Itae = 0.0;    // T * sum of ((k - 1) * T) * |e|: each error at the time of its output
    // Time from the first step whose output covered 10 % of the step to the first that covered
    // 90 %; empty when 90 % was never covered or the step is 0.
    std::optional<double> RiseTime;
    // Time of the first step reaching the overshoot; empty without overshoot.
    std::optional<double> PeakTime;
    // max(0, max of s * (y - Setpoint)), s = +1 when Setpoint >= y0, else -1.
    double Overshoot = 0.0;
    std::optional<double> OvershootPct; // 100 * Overshoot / |step|; empty when the step is 0
    // Time of the first step from which the output stays within the settling band to the last
    // completed step, those being at least the last Tail steps; empty otherwise (a run that only
    // passes through the band at its end has not settled).
    std::optional<double> SettlingTime;
    // Mean of Setpoint - y over the last Tail completed steps; empty with fewer steps.
    std::optional<double> SteadyStateError;
    int SaturatedSteps = 0; // u was bounded: u != u_unbounded
    int BandSteps = 0;      // ErrorMin < e < ErrorMax: the error was accumulated
    // Setpoint - y of the last completed step; empty without one.
    std::optional<double> FinalError;
    // Of a load disturbance, over the steps from DisturbanceStep on, with Setpoint the setpoint
    // of each step; all three empty without a disturbance or before the run reached it. The
    // times run from the end of the step before DisturbanceStep.
    std::optional<double> DisturbancePeak;     // max of |Setpoint - y|
    std::optional<double> DisturbancePeakTime; // of the first step reaching it
    // Time of the first step from which |Setpoint - y| stays within the settling band to the
    // last completed step, those being at least the last Tail steps; empty otherwise.
    std::optional<double> DisturbanceReturnTime;
};

// What a person chooses about the metrics.
struct MetricsSettings {
    // The settling band's half-width: this fraction of |step|, or SettleHalfWidth when given.
    double SettleFraction = 0.02;
    std::optional<double> SettleHalfWidth;
    // The steps the steady-state error is the mean over, and that a settled run stays in its
    // band at least.
    std::uint64_t Tail = 10;
};

// What the metrics need to know of a run besides its steps.
struct MetricsContext {
    double Setpoint = 0.0;
    double StartOutput = 0.0; // y0, the process output the run started from
    double ErrorMin = 0.0;
    double ErrorMax = 0.0;
    MetricsSettings Settings;
    // From step SetpointStep on (never when 0) the run's setpoint is Setpoint2. Once the run has
    // taken that step, the figures of the step (all but the integrals and the two counts) are of
    // it, as of a run from the output before it: y0 that output, Setpoint Setpoint2, the times
    // from the end of the step before.
    int SetpointStep = 0;
    double Setpoint2 = 0.0;
    // The load disturbance added to the process input from step DisturbanceStep on; none when 0.
    double Disturbance = 0.0;
    int DisturbanceStep = 0;
    // The regulator saw the output with measurement noise: its errors are not the figures' own
    // Setpoint - y_(k-1), which are then taken from the outputs.
    bool Noise = false;
    // The run's length: the steps the figures can be of.
    int Steps = kTraceCapacity;
};

// A metric may exceed the double range without being an error of the run: it becomes infinite.
inline double RoundMetric(ExtendedFloat value) {
    return value.RoundToDouble();
}

// The time of a whole number of steps, in seconds: the double nearest the decimal steps/10. A
// time is printed as that decimal (5.6, where k * T rounds to 5.6000000000000005), and a reader
// of the text gets back this very double, so the figures a program keeps and the ones a file
// gives a spreadsheet or a script are the same numbers. The division of two exact doubles is
// correctly rounded on every build.
inline double StepsTime(int steps) {
    static_assert(kTimeStep == 0.1, "a time is printed as a number of tenths of a second");
    return static_cast<double>(steps) / 10.0;
}

// Computes the metrics of one run from its completed steps; no allocation, no output. A step
// only records its error and output (and two counts); Result evaluates the figures over them in
// one pass, its sums held in registers instead of stored at every step of every point. The
// steps are a run's: the error of step k + 1 is Setpoint - y_k, which Result reads back as the
// figures' Setpoint - y after step k.
class MetricsObserver final : public StepObserver {
public:
    explicit MetricsObserver(const MetricsContext& context);

    void StepCompleted(const StepRecord& record) override;
    // The metrics of the steps seen so far; `stopped` tells whether the run ended on an error.
    RunMetrics Result(bool stopped) const;

private:
    // The step the figures are of: the run's, or the setpoint step's once the run took it.
    struct ActiveStep {
        double Setpoint;
        double StartOutput;      // y0
        int FirstStep;           // the first step whose output answers it
        ExtendedFloat Direction; // s: +1 towards a setpoint at or above y0, else -1
        ExtendedFloat Size;      // |Setpoint - y0|
        double SettleBand;
    };
    ActiveStep activeStep() const;
    // What one pass over the recorded steps gives: the error integrals' sums, the peak and the
    // steps that cross a tenth and nine tenths of the step and that leave the settling band last.
    struct StepPass {
        ExtendedFloat Iae{0.0};
        ExtendedFloat Ise{0.0};
        ExtendedFloat Itae{0.0};
        double Overshoot = 0.0;
        std::optional<double> FinalError;
        int PeakStep = 0;
        int TenPercentStep = 0;
        int NinetyPercentStep = 0;
        int LastStepOutsideBand = 0;
    };
    StepPass passSteps(const ActiveStep& active, int recorded) const;
    std::optional<double> steadyStateError(const ActiveStep& active) const;
    // Setpoint - y after step k rounded to double, of the first `recorded` steps.
    double errorAfter(const ActiveStep& active, int k, int recorded) const;
    // The setpoint of step k, and the figures' error of step k, Setpoint - y_(k-1): the one the
    // step recorded, or with noise, recomputed from the output it measured.
    double setpointOf(int k) const;
    double errorOf(int k) const;
    // The disturbance's figures into `m`, the band being the settling band.
    void disturbanceFigures(RunMetrics& m, double band) const;

    MetricsContext context_;
    int steps_ = 0;
    int saturatedSteps_ = 0;
    int bandSteps_ = 0;
    // e and y of step k at k - 1, for the steps seen; left unset beyond them, as a sweep makes an
    // observer for every run.
    RunTrace errors_;
    RunTrace outputs_;
};

// Inline: a sweep calls it for every step of every point.
inline void MetricsObserver::StepCompleted(const StepRecord& r) {
    if (r.RegulatorOutput != r.UnboundedOutput) {
        ++saturatedSteps_;
    }
    if (r.Error > context_.ErrorMin && r.Error < context_.ErrorMax) {
        ++bandSteps_;
    }
    if (r.Step >= 1 && r.Step <= context_.Steps) {
        errors_[r.Step - 1] = r.Error;
        outputs_[r.Step - 1] = r.ProcessOutput;
    }
    steps_ = r.Step;
}
