// SPDX-License-Identifier: MIT
#include "analysis/RunMetrics.h"
#include "analysis/PointSession.h"
#include "simulation/ExtendedFloat.h"
#include "text/NumberText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using E = ExtendedFloat;

InputTexts CommaTexts() {
    // The default texts are read with the decimal separator ',', so each test built on them writes
    // its own fields with a comma and passes U',' to the session.
    return DefaultInputTexts();
}

RunReport PressOnce(const InputTexts& texts) {
    // A new session for each call, so the run starts from the start-up output and not from an
    // earlier press. Tests about a second press hold their own session.
    PointSession session(texts, U',');
    return session.Press();
}

// The time of k steps as the columns define it: the decimal k/10 s, read as a double.
double Time(int k) {
    // For k = 63 the text is "6.3" and the result is the double nearest to 6.3. Multiplying k by
    // 0.1 would not do: 3 * 0.1 gives 0.30000000000000004, not 0.3, and the comparisons are exact.
    // k must not be negative, since the remainder would then carry a sign of its own into the
    // text.
    const std::string text = std::to_string(k / 10) + "." + std::to_string(k % 10);
    double seconds = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), seconds);
    return seconds;
}

// A column without a value.
constexpr std::nullopt_t NA = std::nullopt;

// Keeps every completed step of a press, for the reference below.
class StepList final : public StepObserver {
public:
    // Keeps a copy of each record, as the list is read only after Press has returned. It is never
    // emptied, so each press gets a new list.
    void StepCompleted(const StepRecord& record) override { Steps.push_back(record); }
    std::vector<StepRecord> Steps;
};

// The columns recomputed from a run's step records by their written definitions, each on its
// own, in another arrangement than the observer's single pass.
RunMetrics Reference(const std::vector<StepRecord>& steps, double setpoint, double y0,
                     double errorMin, double errorMax, const MetricsSettings& settings) {
    // The optional columns are assigned only where their condition holds, so a column that does
    // not apply stays empty. Stopped and the disturbance's figures are not computed here at all.
    RunMetrics m;
    m.Steps = static_cast<int>(steps.size());
    // The sums stay in extended precision over all steps and are rounded to a double once, after
    // the factor 0.1. Rounding at each step could end on a different last bit.
    E iae(0.0), ise(0.0), itae(0.0);
    for (const StepRecord& r : steps) {
        iae = iae + Abs(E(r.Error));
        ise = ise + E(r.Error) * E(r.Error);
        // The error of step k is that of the output at (k - 1) T.
        itae = itae + E(r.Step - 1) * E(0.1) * Abs(E(r.Error));
        // A step counts as saturated when the bound changed the regulator's output, so an output
        // that lands exactly on the bound by itself does not count.
        m.SaturatedSteps += r.RegulatorOutput != r.UnboundedOutput ? 1 : 0;
        // Both edges are open: an error equal to errorMin or errorMax is outside. MetricBand pins
        // the same rule on single errors.
        m.BandSteps += (r.Error > errorMin && r.Error < errorMax) ? 1 : 0;
    }
    m.Iae = (E(0.1) * iae).RoundToDouble();
    m.Ise = (E(0.1) * ise).RoundToDouble();
    m.Itae = (E(0.1) * itae).RoundToDouble();

    // Turns a downward run into an upward one for the overshoot. A step of zero counts as upward,
    // so a run that starts on its setpoint overshoots by rising above it.
    const double sign = setpoint >= y0 ? 1.0 : -1.0;
    const E step = E(setpoint) - E(y0);
    const bool hasStep = setpoint != y0;
    // The fraction of the step covered, against 1/10 and 9/10 as a ratio.
    const auto firstCovering = [&](int tenths) {
        for (const StepRecord& r : steps) {
            // Dividing by the signed step makes the ratio positive in both directions. From 20 to
            // 10, an output of 11 gives 10 * (-9) / (-10) = 9, which reaches nine tenths.
            if (!(E(10.0) * (E(r.ProcessOutput) - E(y0)) / step < E(tenths))) {
                return r.Step;
            }
        }
        // Steps are numbered from 1, so 0 is free to mean that no output got that far.
        return 0;
    };
    // hasStep comes first because the ratio divides by the step. An output that covers nine tenths
    // also covers one, so once the 9 is found the 1 is found too, and never later. Outputs 0.5, 1,
    // 8.5, 9 towards 10 from 0 give steps 4 and 2, a rise of 0.2 s.
    if (hasStep && firstCovering(9) != 0) {
        m.RiseTime = Time(firstCovering(9) - firstCovering(1));
    }
    int peak = 0;
    for (const StepRecord& r : steps) {
        const double above = (E(sign) * (E(r.ProcessOutput) - E(setpoint))).RoundToDouble();
        // The strict comparison keeps the first of equal peaks. Outputs on or short of the
        // setpoint give zero or less, so they change neither the overshoot nor the peak.
        if (above > m.Overshoot) {
            m.Overshoot = above;
            peak = r.Step;
        }
    }
    // A run that never passed the setpoint has an overshoot of zero but no peak time; the two
    // columns are not empty together.
    if (peak != 0) {
        m.PeakTime = Time(peak);
    }
    if (hasStep) {
        // Taken from the overshoot as already rounded, over the size of the step: an overshoot of
        // 1 on the way from 20 to 10 is 10 %. Without a step there is nothing to divide by, and
        // the column stays empty.
        m.OvershootPct = (E(100.0) * E(m.Overshoot) / Abs(step)).RoundToDouble();
    }
    // An absolute half width replaces the fraction altogether, even if it is the wider of the two.
    // With the fraction and a step of zero the band has no width, and only an output exactly on
    // the setpoint lies in it.
    const double band = settings.SettleHalfWidth
                            ? *settings.SettleHalfWidth
                            : (E(settings.SettleFraction) * Abs(step)).RoundToDouble();
    // Backwards from the last step while the output stays within the band.
    int settled = m.Steps + 1;
    // settled is a step number, and steps[settled - 2] is the output of the step before it. For 5,
    // 9.8, 10.2, 10 with a band of 0.2 around 10 it goes from 5 down to 2 and stops at the 5.0 of
    // step 1. The test for 1 comes first and keeps the index in range, also for an empty list.
    while (settled > 1 &&
           std::fabs((E(setpoint) - E(steps[settled - 2].ProcessOutput)).RoundToDouble()) <= band) {
        --settled;
    }
    // Settled only when the band held over at least the tail.
    const int stepsInBand = m.Steps + 1 - settled;
    // The first condition matters for a tail of 0: without it, a run whose last step is outside
    // the band would settle at the step after its end. The cast follows it, so the value converted
    // to unsigned is not negative.
    if (stepsInBand >= 1 && static_cast<std::uint64_t>(stepsInBand) >= settings.Tail) {
        m.SettlingTime = Time(settled);
    }
    // The size is unsigned, so a tail longer than the run would wrap in the subtraction below.
    // Such a run has no steady-state error rather than one over fewer steps.
    if (settings.Tail <= steps.size()) {
        E sum(0.0);
        for (std::size_t k = steps.size() - settings.Tail; k < steps.size(); ++k) {
            sum = sum + (E(setpoint) - E(steps[k].ProcessOutput));
        }
        // The mean of signed deviations: outputs equally far above and below the setpoint cancel,
        // so a swinging run can show a value near zero.
        m.SteadyStateError = (sum / E(static_cast<std::int32_t>(settings.Tail))).RoundToDouble();
    }
    if (!steps.empty()) {
        // Taken from the last output and not from the last record's Error, which belongs to the
        // output one step earlier.
        m.FinalError = (E(setpoint) - E(steps.back().ProcessOutput)).RoundToDouble();
    }
    return m;
}

// Every column, bit for bit; an empty value only against an empty one.
void ExpectSameMetrics(const RunMetrics& m, const RunMetrics& expected) {
    // Expectations rather than assertions, so one failure shows every column that differs. Stopped
    // and the disturbance's figures are left out because Reference does not fill them;
    // StoppedRunCountsItsCompletedSteps and LoadFigures look at those.
    EXPECT_EQ(m.Steps, expected.Steps);
    EXPECT_EQ(m.Iae, expected.Iae);
    EXPECT_EQ(m.Ise, expected.Ise);
    EXPECT_EQ(m.Itae, expected.Itae);
    EXPECT_EQ(m.RiseTime, expected.RiseTime);
    EXPECT_EQ(m.PeakTime, expected.PeakTime);
    EXPECT_EQ(m.Overshoot, expected.Overshoot);
    EXPECT_EQ(m.OvershootPct, expected.OvershootPct);
    EXPECT_EQ(m.SettlingTime, expected.SettlingTime);
    EXPECT_EQ(m.SteadyStateError, expected.SteadyStateError);
    EXPECT_EQ(m.SaturatedSteps, expected.SaturatedSteps);
    EXPECT_EQ(m.BandSteps, expected.BandSteps);
    EXPECT_EQ(m.FinalError, expected.FinalError);
}

// Real runs against the reference: the second press of each starts from the first's output.
struct ReferenceRun {
    std::string Name;
    // Only the fields that differ from the default texts; an empty list is the default run.
    std::vector<std::pair<FieldInput, std::string>> Texts;
    // Written as settling fraction, absolute half width and tail in steps. Where the half width is
    // given, as in {0.02, 5.0, 10}, the fraction has no effect.
    MetricsSettings Settings;
};

void PrintTo(const ReferenceRun& c, std::ostream* out) {
    *out << c.Name;
}

class MetricsAgainstTheReference : public testing::TestWithParam<ReferenceRun> {};

TEST_P(MetricsAgainstTheReference, EveryColumnOfBothPresses) {
    const ReferenceRun& c = GetParam();
    InputTexts texts = CommaTexts();
    for (const auto& [input, text] : c.Texts) {
        texts[Slot(input)] = text;
    }
    PointSession session(texts, U',', c.Settings);
    // Reads a field from the same text the session gets and stores it as a double, so the
    // reference does not depend on a second, hand-written copy of each number.
    const auto number = [&](FieldInput input) {
        return StoreDouble(ParseNumber(texts[Slot(input)], U','));
    };
    for (int press = 1; press <= 2; ++press) {
        // Must be read before Press, which moves the state on to the end of the run. Read
        // afterwards, it would give the reference the wrong step size, band and rise.
        const double y0 = session.State().ProcessOutput;
        StepList steps;
        const RunReport report = session.Press(&steps);
        SCOPED_TRACE("press " + std::to_string(press));
        const double errorMin = number(FieldInput::ErrorMin);
        const double errorMax = number(FieldInput::ErrorMax);
        // Computed as if the setpoint never changed; the columns that a setpoint step affects are
        // replaced below.
        RunMetrics expected = Reference(steps.Steps, number(FieldInput::Setpoint), y0, errorMin,
                                        errorMax, c.Settings);
        const auto setpointStep = static_cast<std::size_t>(number(FieldInput::SetpointStep));
        // The change takes part only if it falls on a step the run completed. At step 150 of a run
        // of 100 the figures stay those against the first setpoint.
        if (setpointStep >= 1 && setpointStep <= steps.Steps.size()) {
            // The setpoint step's figures: those of a run from the output before it, its steps
            // numbered from there; the integrals and counts stay the whole run's.
            std::vector<StepRecord> after(steps.Steps.begin() + (setpointStep - 1),
                                          steps.Steps.end());
            for (StepRecord& r : after) {
                // With SetpointStep 40 the list begins at step 40, and taking off 39 makes that
                // step 1. Times are then counted from the end of step 39, the moment before the
                // change.
                r.Step -= static_cast<int>(setpointStep - 1);
            }
            // The output that the new setpoint finds: for SetpointStep 40 it is step 39's, at
            // index 38. A change at step 1 has no step before it, so the run's own starting output
            // is used.
            const double before =
                setpointStep == 1 ? y0 : steps.Steps[setpointStep - 2].ProcessOutput;
            // The integrals and counts of this second result cover only the steps after the
            // change, so they are not copied over. The tail is likewise measured against the
            // shorter list.
            const RunMetrics step = Reference(after, number(FieldInput::Setpoint2), before,
                                              errorMin, errorMax, c.Settings);
            expected.RiseTime = step.RiseTime;
            expected.PeakTime = step.PeakTime;
            expected.Overshoot = step.Overshoot;
            expected.OvershootPct = step.OvershootPct;
            expected.SettlingTime = step.SettlingTime;
            expected.SteadyStateError = step.SteadyStateError;
            expected.FinalError = step.FinalError;
        }
        ExpectSameMetrics(report.Metrics, expected);
    }
}

// The tail of SetpointZero is the whole run of 100 steps. SetpointStepAtTheLastStep has a single
// step left after the change, so only its tail of 1 leaves a settling time and a steady-state
// error possible.
INSTANTIATE_TEST_SUITE_P(
    Runs, MetricsAgainstTheReference,
    testing::Values(ReferenceRun{"DefaultTexts", {}, {}},
                    // y_i = 10 sin(i/40) from y0 = 0: up past 5 to 10 at step 63, back to 5.98.
                    ReferenceRun{"PlainSineFromZero",
                                 {{FieldInput::OutputBound, "0"},
                                  {FieldInput::Setpoint, "5"},
                                  {FieldInput::InitialOutput, "0"}},
                                 {0.02, 5.0, 10}},
                    ReferenceRun{"OvershootingGains",
                                 {{FieldInput::Kp, "0,7"},
                                  {FieldInput::Ki, "0,13"},
                                  {FieldInput::Kd, "0,37"},
                                  {FieldInput::Setpoint, "7,3"}},
                                 {0.05, std::nullopt, 25}},
                    ReferenceRun{"SetpointBelowTheStart",
                                 {{FieldInput::Setpoint, "-4"}, {FieldInput::OutputBound, "200"}},
                                 {0.1, std::nullopt, 1}},
                    ReferenceRun{"SetpointZero", {{FieldInput::Setpoint, "0"}}, {0.02, 0.5, 100}},
                    // Swings between -6.9 and 9.8 over steps 90 to 99 and is inside the 2 %
                    // band only at step 100: not settled.
                    ReferenceRun{"InTheBandOnlyAtItsLastStep",
                                 {{FieldInput::Kp, "-8,75"},
                                  {FieldInput::Ki, "10"},
                                  {FieldInput::Kd, "0"},
                                  {FieldInput::Setpoint, "5"},
                                  {FieldInput::InitialOutput, "0"},
                                  {FieldInput::ErrorMax, "1E9"},
                                  {FieldInput::ErrorMin, "-1E9"},
                                  {FieldInput::OutputBound, "1000"}},
                                 {}},
                    ReferenceRun{"Saturating",
                                 {{FieldInput::Kp, "40"}, {FieldInput::OutputBound, "3"}},
                                 {0.02, std::nullopt, 10}},
                    ReferenceRun{"SetpointStepUpOnAFirstOrderProcess",
                                 {{FieldInput::Process, "lag1"},
                                  {FieldInput::Setpoint, "2"},
                                  {FieldInput::SetpointStep, "40"},
                                  {FieldInput::Setpoint2, "7"},
                                  {FieldInput::ErrorMax, "1E9"},
                                  {FieldInput::ErrorMin, "-1E9"}},
                                 {0.02, std::nullopt, 10}},
                    ReferenceRun{"SetpointStepDownWithOvershoot",
                                 {{FieldInput::Process, "lag2"},
                                  {FieldInput::Damping, "0,3"},
                                  {FieldInput::NaturalFrequency, "2"},
                                  {FieldInput::SetpointStep, "30"},
                                  {FieldInput::Setpoint2, "-3"},
                                  {FieldInput::OutputBound, "100"}},
                                 {0.05, std::nullopt, 5}},
                    ReferenceRun{"SetpointStepAtTheFirstStep",
                                 {{FieldInput::SetpointStep, "1"}, {FieldInput::Setpoint2, "4"}},
                                 {}},
                    ReferenceRun{"SetpointStepAtTheLastStep",
                                 {{FieldInput::SetpointStep, "100"}, {FieldInput::Setpoint2, "4"}},
                                 {0.02, std::nullopt, 1}},
                    ReferenceRun{"SetpointStepBeyondTheRun",
                                 {{FieldInput::SetpointStep, "150"}, {FieldInput::Setpoint2, "4"}},
                                 {}},
                    ReferenceRun{"SetpointStepOnTheSine",
                                 {{FieldInput::SetpointStep, "50"}, {FieldInput::Setpoint2, "5"}},
                                 {0.02, 0.5, 10}}),
    [](const testing::TestParamInfo<ReferenceRun>& info) { return info.param.Name; });

// With OutputBound 0 every u is 0, so y_i = 10 sin(i/40) and e_i = 10 - y_(i-1), y_0 = 10.
TEST(RunMetrics, ZeroOutputBoundFollowsThePlainSine) {
    InputTexts texts = CommaTexts();
    texts[Slot(FieldInput::OutputBound)] = "0";
    const RunReport report = PressOnce(texts);

    E iae(0.0), ise(0.0), itae(0.0);
    // The starting output of the default texts, equal to their setpoint of 10, which makes the
    // first error exactly zero.
    double y = 10.0;
    int band = 0;
    for (int i = 1; i <= 100; ++i) {
        // Uses y from the round before; y is moved on only at the end of the loop. Swapping the
        // two would pair each step with its own output and shift every sum by one step.
        const double e = (E(10.0) - E(y)).RoundToDouble();
        iae = iae + Abs(E(e));
        ise = ise + E(e) * E(e);
        // The weight is the time of the output the error was taken from, so step 1 weighs nothing
        // and step 100 weighs 9.9 s.
        itae = itae + E(i - 1) * E(0.1) * Abs(E(e));
        // The limits repeat ErrorMin and ErrorMax of the default texts, which this test does not
        // override; if those change, these must follow.
        band += (e > -1.2 && e < 1.2) ? 1 : 0;
        // Only the stored output is rounded to a double; the angle i / 40 goes to the sine in
        // extended precision. At i = 100 this is 10 sin(2.5) = 5.98472144103957, the text checked
        // at the end.
        y = (E(10.0) * NearestSine(E(i) / E(40.0))).RoundToDouble();
    }
    const RunMetrics& m = report.Metrics;
    EXPECT_EQ(m.Steps, 100);
    EXPECT_FALSE(m.Stopped);
    EXPECT_EQ(m.Iae, (E(0.1) * iae).RoundToDouble());
    EXPECT_EQ(m.Ise, (E(0.1) * ise).RoundToDouble());
    EXPECT_EQ(m.Itae, (E(0.1) * itae).RoundToDouble());
    // The output never exceeds the setpoint 10 it starts on: a step of 0, s = +1.
    EXPECT_EQ(m.Overshoot, 0.0);
    EXPECT_EQ(m.PeakTime, std::nullopt);
    EXPECT_EQ(m.OvershootPct, std::nullopt) << "no percentage of a step of 0";
    EXPECT_EQ(m.RiseTime, std::nullopt) << "no rise on a step of 0";
    EXPECT_EQ(m.SettlingTime, std::nullopt) << "a band of 0 * 0 is left at the first step";
    // Only step 1 has e = 0 and so u_unbounded = 0 = u.
    EXPECT_EQ(m.SaturatedSteps, 99);
    EXPECT_EQ(m.BandSteps, band);
    EXPECT_EQ(m.FinalError, (E(10.0) - E(y)).RoundToDouble());
    EXPECT_EQ(report.OutputText, "5,98472144103957");
}

// The default run's known steps: bounded in steps 2 to 10, accumulating in 1 and 46 to 85.
TEST(RunMetrics, DefaultRunsFromStartUp) {
    PointSession session(CommaTexts(), U',');
    const RunReport first = session.Press();
    EXPECT_EQ(first.Metrics.Steps, 100);
    // Steps 2 to 10 are nine steps.
    EXPECT_EQ(first.Metrics.SaturatedSteps, 9);
    // Step 1 and the forty steps 46 to 85.
    EXPECT_EQ(first.Metrics.BandSteps, 41);
    // The setpoint 10 less the final output 6.63603898316085, here with all the digits of the
    // double; the text below is rounded to fewer.
    EXPECT_EQ(first.Metrics.FinalError, 3.3639610168391476);
    EXPECT_EQ(first.OutputText, "6,63603898316085");
    // The second run starts from 6.636...: a setpoint above it, no overshoot, same end.
    const RunReport second = session.Press();
    EXPECT_EQ(second.Metrics.FinalError, first.Metrics.FinalError);
    EXPECT_EQ(second.Metrics.Overshoot, 0.0);
}

// Inside the band at its last step only, after swinging through it: a settling time only once
// the tail asks for no more than that one step.
TEST(RunMetrics, PassingThroughTheBandAtTheEndIsNoSettling) {
    // Large, opposed gains and a wide output bound keep the output swinging, while the error band
    // of a billion to either side lets every error into the sum.
    InputTexts texts = CommaTexts();
    for (const auto& [input, text] :
         std::vector<std::pair<FieldInput, std::string>>{{FieldInput::Kp, "-8,75"},
                                                         {FieldInput::Ki, "10"},
                                                         {FieldInput::Kd, "0"},
                                                         {FieldInput::Setpoint, "5"},
                                                         {FieldInput::InitialOutput, "0"},
                                                         {FieldInput::ErrorMax, "1E9"},
                                                         {FieldInput::ErrorMin, "-1E9"},
                                                         {FieldInput::OutputBound, "1000"}}) {
        texts[Slot(input)] = text;
    }
    // Each line presses a session of its own, so both runs are the same first run and differ only
    // in their settings. The default tail asks for more than the one step that lies in the band.
    EXPECT_EQ(PointSession(texts, U',').Press().Metrics.SettlingTime, NA);
    // With a tail of 1 the last step is enough: the run settles at step 100, which is 10 s.
    EXPECT_EQ(PointSession(texts, U',', {0.02, std::nullopt, 1}).Press().Metrics.SettlingTime,
              10.0);
}

TEST(RunMetrics, StoppedRunCountsItsCompletedSteps) {
    InputTexts texts = CommaTexts();
    texts[Slot(FieldInput::Setpoint)] = "1E308";
    // Must lie above 1E308. Otherwise the first error would fall outside the band, would not be
    // accumulated, and the second step would have no sum to overflow.
    texts[Slot(FieldInput::ErrorMax)] = "1,7E308";
    texts[Slot(FieldInput::ErrorMin)] = "-1";
    // With Ki and Kd at zero neither the integral nor the derivative term adds to the output.
    texts[Slot(FieldInput::Ki)] = "0";
    texts[Slot(FieldInput::Kd)] = "0";
    texts[Slot(FieldInput::InitialOutput)] = "0";
    PointSession session(texts, U',', {0.02, std::nullopt, 1});
    const RunReport report = session.Press();
    // Step 1 accumulates 1E308; step 2's sum 2E308 overflows inside the step.
    EXPECT_TRUE(report.Metrics.Stopped);
    // The step that overflows is not counted and reaches no column: every figure below comes from
    // step 1 alone.
    EXPECT_EQ(report.Metrics.Steps, 1);
    EXPECT_EQ(report.Error, "Floating point overflow");
    EXPECT_EQ(report.Metrics.Iae, (E(0.1) * E(1e308)).RoundToDouble());
    // The square is 1E616, far beyond the largest double of about 1.8E308. The extended sum holds
    // it, and it becomes infinite only when the column is rounded to a double.
    EXPECT_TRUE(std::isinf(report.Metrics.Ise)) << "a metric may leave the double range";
    // The one completed step's output 10 sin(-1E308/40) is nowhere near 1E308.
    EXPECT_EQ(report.Metrics.RiseTime, std::nullopt);
    EXPECT_EQ(report.Metrics.SettlingTime, std::nullopt);
    // The mean over one step is that step's deviation, the same quantity as the final error.
    EXPECT_EQ(report.Metrics.SteadyStateError, report.Metrics.FinalError) << "a tail of 1";
}

TEST(RunMetrics, FieldErrorStopsBeforeAnyStepAndKeepsTheDisplay) {
    InputTexts texts = CommaTexts();
    texts[Slot(FieldInput::Kp)] = "1 x";
    // A band of 1e300 and a tail of 1 would settle nearly any run at its first step, so an empty
    // settling time can come only from there being no step.
    PointSession session(texts, U',', {0.02, 1e300, 1});
    const RunReport report = session.Press();
    EXPECT_TRUE(report.Metrics.Stopped);
    // The field is refused before step 1, unlike the overflow above, which happens in the middle
    // of a run.
    EXPECT_EQ(report.Metrics.Steps, 0);
    // Without a step every column that needs one is empty, however wide the band.
    EXPECT_EQ(report.Metrics.RiseTime, std::nullopt);
    EXPECT_EQ(report.Metrics.PeakTime, std::nullopt);
    EXPECT_EQ(report.Metrics.SettlingTime, std::nullopt);
    EXPECT_EQ(report.Metrics.SteadyStateError, std::nullopt);
    EXPECT_EQ(report.Metrics.FinalError, std::nullopt);
    EXPECT_EQ(report.Error, "'1 x' is not a valid floating point value");
    EXPECT_EQ(report.OutputText, "0,0") << "the display's text at start-up";
}

// Pinned bits: the x87 and the MPFR arithmetic, and every processor, must give these exactly.
// The second press of each starts from the first one's output, as a sweep's --runs 2 does.
struct PinnedMetrics {
    std::string Name;
    std::vector<std::pair<FieldInput, std::string>> Texts;
    // The expected values are written in hexadecimal, which names a double exactly; EXPECT_EQ then
    // leaves no tolerance for a different order of operations or an extra rounding.
    double Iae;
    double Ise;
    double Itae;
    double Overshoot;
    // The row with an overshoot has 0x1.8666666666666p+2, the double nearest to 6.1, so its peak
    // is at step 61. The default run has no overshoot and therefore no peak time.
    std::optional<double> PeakTime;
    std::optional<double> SteadyStateError;
    double FinalError;
};

void PrintTo(const PinnedMetrics& c, std::ostream* out) {
    *out << c.Name;
}

class MetricBits : public testing::TestWithParam<PinnedMetrics> {};

TEST_P(MetricBits, SecondPressGivesThePinnedValues) {
    const PinnedMetrics& c = GetParam();
    InputTexts texts = CommaTexts();
    for (const auto& [input, text] : c.Texts) {
        texts[Slot(input)] = text;
    }
    PointSession session(texts, U',');
    // Its report is dropped on purpose; the press is there to move the starting output to the end
    // of the first run.
    session.Press();
    const RunMetrics m = session.Press().Metrics;
    EXPECT_EQ(m.Iae, c.Iae);
    EXPECT_EQ(m.Ise, c.Ise);
    EXPECT_EQ(m.Itae, c.Itae);
    EXPECT_EQ(m.Overshoot, c.Overshoot);
    EXPECT_EQ(m.PeakTime, c.PeakTime);
    EXPECT_EQ(m.SteadyStateError, c.SteadyStateError);
    EXPECT_EQ(m.FinalError, c.FinalError);
}

INSTANTIATE_TEST_SUITE_P(Runs, MetricBits,
                         testing::Values(PinnedMetrics{"DefaultTexts",
                                                       {},
                                                       0x1.07adde551bd13p+5,
                                                       0x1.d859ec181d164p+7,
                                                       0x1.53492f8570901p+6,
                                                       0.0,
                                                       NA,
                                                       0x1.58b71db819b24p+1,
                                                       0x1.ae96464c2be8ep+1},
                                         PinnedMetrics{"OvershootingGains",
                                                       {{FieldInput::Kp, "0,7"},
                                                        {FieldInput::Ki, "0,13"},
                                                        {FieldInput::Kd, "0,37"},
                                                        {FieldInput::Setpoint, "7,3"}},
                                                       0x1.7d21b5daaa3a4p+4,
                                                       0x1.7c5c11f4cbf0dp+6,
                                                       0x1.4e92277dbba02p+6,
                                                       0x1.5998ce2a81f5ap+1,
                                                       0x1.8666666666666p+2,
                                                       0x1.6859d4a3dc06ap-2,
                                                       0x1.15bd34d23c2cp+0}),
                         [](const testing::TestParamInfo<PinnedMetrics>& info) {
                             // gtest accepts only letters, digits and underscores in these names,
                             // and each must be unique within its table, so a new row needs a Name
                             // of that form.
                             return info.param.Name;
                         });

// Rules at their edges, on made-up steps: outputs y_k for k = 1...
struct EdgeCase {
    std::string Name;
    double Setpoint;
    double StartOutput;
    // Index 0 is the output of step 1; the value before it is StartOutput, which is not in the
    // list.
    std::vector<double> Outputs;
    MetricsSettings Settings;
    // Zero and empty are different answers. Outputs 10, 10, 9.7 pass both 1 and 9 at step 1 and
    // rise in 0.0 s, while 1, 8.99, 8.99 never reach 9 and have no rise time.
    std::optional<double> RiseTime;
    std::optional<double> PeakTime;
    // Always a number, as a run without overshoot has zero. Coming from above it measures the drop
    // below: from 20 to 10, an output of 9 gives 1.
    double Overshoot;
    std::optional<double> OvershootPct;
    // Counted from the first step of the final stay in the band. With a tail of 3, outputs 5, 7,
    // 9.9, 10.1, 10 settle at step 3; with 9.7 in place of 9.9 only two steps are left in the band
    // and the column is empty.
    std::optional<double> SettlingTime;
    // Independent of settling: it needs only as many steps as the tail, so it has a value in rows
    // that never settle. Two outputs with a tail of 3 leave it empty.
    std::optional<double> SteadyStateError;
};

// Test names show the row's name, never the bytes of the row.
void PrintTo(const EdgeCase& c, std::ostream* out) {
    *out << c.Name;
}

class MetricEdges : public testing::TestWithParam<EdgeCase> {};

TEST_P(MetricEdges, RiseOvershootSettlingAndTail) {
    const EdgeCase& c = GetParam();
    // The -1 and 1 are the error band, which matters only to BandSteps, and this test does not
    // look at that column.
    MetricsObserver observer({c.Setpoint, c.StartOutput, -1.0, 1.0, c.Settings});
    // As in a run, each step's error is Setpoint - the output before it.
    int step = 0;
    double previous = c.StartOutput;
    for (const double y : c.Outputs) {
        ++step;
        const double error = (E(c.Setpoint) - E(previous)).RoundToDouble();
        // The three zeros fill fields that the checked columns do not use.
        observer.StepCompleted({step, error, 0.0, 0.0, 0.0, y});
        previous = y;
    }
    const RunMetrics m = observer.Result(false);
    EXPECT_EQ(m.RiseTime, c.RiseTime);
    EXPECT_EQ(m.PeakTime, c.PeakTime);
    EXPECT_EQ(m.Overshoot, c.Overshoot);
    EXPECT_EQ(m.OvershootPct, c.OvershootPct);
    EXPECT_EQ(m.SettlingTime, c.SettlingTime);
    EXPECT_EQ(m.SteadyStateError, c.SteadyStateError);
}

// The last value is the tail. Rows that need another tail or an absolute band write their settings
// out.
const MetricsSettings kTwoPercent{0.02, std::nullopt, 2};
// The mean of Setpoint - y over the given outputs.
double TailMean(double setpoint, std::vector<double> outputs) {
    // Adds in the order given and rounds once at the end, as Reference does for the tail. The
    // outputs must be the run's last ones, as many as the tail, in run order; the list must not be
    // empty, since its size is the divisor.
    E sum(0.0);
    for (const double y : outputs) {
        sum = sum + (E(setpoint) - E(y));
    }
    return (sum / E(static_cast<std::int32_t>(outputs.size()))).RoundToDouble();
}

double Percent(double overshoot, double step) {
    return (E(100.0) * E(overshoot) / E(step)).RoundToDouble();
}

// From 0 to 10 the band is 0.02 * 10 = 0.2 around the setpoint and 10 % and 90 % are 1 and 9;
// a setpoint of -10 mirrors one of 10. Times are step times k * 0.1 s; the tail is 2 steps, so
// a run settles only when its last two steps at least lie in the band.
INSTANTIATE_TEST_SUITE_P(Rules, MetricEdges,
                         testing::Values(EdgeCase{"OnTheBandEdgeIsSettled",
                                                  10.0,
                                                  0.0,
                                                  {5.0, 9.8, 10.2, 10.0},
                                                  kTwoPercent,
                                                  Time(1),
                                                  Time(3),
                                                  10.2 - 10.0,
                                                  Percent(10.2 - 10.0, 10.0),
                                                  Time(2),
                                                  TailMean(10.0, {10.2, 10.0})},
                                         EdgeCase{"LeavingAtTheLastStepNeverSettles",
                                                  10.0,
                                                  0.0,
                                                  {10.0, 10.0, 9.7},
                                                  kTwoPercent,
                                                  0.0,
                                                  NA,
                                                  0.0,
                                                  0.0,
                                                  NA,
                                                  TailMean(10.0, {10.0, 9.7})},
                                         EdgeCase{"ExactlyTenAndNinetyPercent",
                                                  10.0,
                                                  0.0,
                                                  {0.5, 1.0, 8.5, 9.0, 9.9},
                                                  kTwoPercent,
                                                  Time(2),
                                                  NA,
                                                  0.0,
                                                  0.0,
                                                  NA,
                                                  TailMean(10.0, {9.0, 9.9})},
                                         EdgeCase{"NeverReachingNinetyPercentHasNoRise",
                                                  10.0,
                                                  0.0,
                                                  {1.0, 8.99, 8.99},
                                                  kTwoPercent,
                                                  NA,
                                                  NA,
                                                  0.0,
                                                  0.0,
                                                  NA,
                                                  TailMean(10.0, {8.99, 8.99})},
                                         EdgeCase{"FromAboveCountsTheDropBelow",
                                                  10.0,
                                                  20.0,
                                                  {15.0, 9.0, 10.0, 10.0},
                                                  kTwoPercent,
                                                  Time(1),
                                                  Time(2),
                                                  1.0,
                                                  10.0,
                                                  Time(3),
                                                  0.0},
                                         EdgeCase{"StepOfZeroHasNoRiseNorPercentage",
                                                  10.0,
                                                  10.0,
                                                  {9.0, 10.25},
                                                  kTwoPercent,
                                                  NA,
                                                  Time(2),
                                                  0.25,
                                                  NA,
                                                  NA,
                                                  TailMean(10.0, {9.0, 10.25})},
                                         EdgeCase{"StayingBelowHasNoOvershoot",
                                                  10.0,
                                                  0.0,
                                                  {1.0, 9.85, 9.9},
                                                  kTwoPercent,
                                                  Time(1),
                                                  NA,
                                                  0.0,
                                                  0.0,
                                                  Time(2),
                                                  TailMean(10.0, {9.85, 9.9})},
                                         EdgeCase{"NegativeSetpointMirrors",
                                                  -10.0,
                                                  0.0,
                                                  {-5.0, -9.8, -10.2, -10.0},
                                                  kTwoPercent,
                                                  Time(1),
                                                  Time(3),
                                                  10.2 - 10.0,
                                                  Percent(10.2 - 10.0, 10.0),
                                                  Time(2),
                                                  TailMean(-10.0, {-10.2, -10.0})},
                                         EdgeCase{"AbsoluteBandInsteadOfTheStep",
                                                  10.0,
                                                  0.0,
                                                  {9.0, 9.5, 10.4},
                                                  {0.02, 0.5, 2},
                                                  0.0,
                                                  Time(3),
                                                  10.4 - 10.0,
                                                  Percent(10.4 - 10.0, 10.0),
                                                  Time(2),
                                                  TailMean(10.0, {9.5, 10.4})},
                                         EdgeCase{"TailLongerThanTheRun",
                                                  10.0,
                                                  0.0,
                                                  {10.0, 10.0},
                                                  {0.02, std::nullopt, 3},
                                                  0.0,
                                                  NA,
                                                  0.0,
                                                  0.0,
                                                  NA,
                                                  NA},
                                         EdgeCase{"InTheBandOverTheWholeTailIsSettled",
                                                  10.0,
                                                  0.0,
                                                  {5.0, 7.0, 9.9, 10.1, 10.0},
                                                  {0.02, std::nullopt, 3},
                                                  Time(2),
                                                  Time(4),
                                                  10.1 - 10.0,
                                                  Percent(10.1 - 10.0, 10.0),
                                                  Time(3),
                                                  TailMean(10.0, {9.9, 10.1, 10.0})},
                                         EdgeCase{"InTheBandOneStepShortOfTheTailIsNot",
                                                  10.0,
                                                  0.0,
                                                  {5.0, 7.0, 9.7, 10.1, 10.0},
                                                  {0.02, std::nullopt, 3},
                                                  Time(2),
                                                  Time(4),
                                                  10.1 - 10.0,
                                                  Percent(10.1 - 10.0, 10.0),
                                                  NA,
                                                  TailMean(10.0, {9.7, 10.1, 10.0})},
                                         EdgeCase{"SetpointZeroSettlesOnlyOnIt",
                                                  0.0,
                                                  0.0,
                                                  {0.0, 0x1p-1074, 0.0},
                                                  {0.02, std::nullopt, 1},
                                                  NA,
                                                  Time(2),
                                                  0x1p-1074,
                                                  NA,
                                                  Time(3),
                                                  0.0}),
                         [](const testing::TestParamInfo<EdgeCase>& info) {
                             // The row with 0x1p-1074, the smallest double above zero, shows that
                             // a band of no width lets nothing but the setpoint through: step 2
                             // leaves it, and the run settles at step 3.
                             return info.param.Name;
                         });

// The error band of the sum, open at both edges, on made-up errors: ErrorMin -1, ErrorMax 1.
struct BandCase {
    std::string Name;
    double ErrorMin;
    double ErrorMax;
    double Error;
    // One record is fed for each row, so this is 1 for inside and 0 for outside.
    int BandSteps;
};

void PrintTo(const BandCase& c, std::ostream* out) {
    *out << c.Name;
}

class MetricBand : public testing::TestWithParam<BandCase> {};

TEST_P(MetricBand, CountsOnlyErrorsStrictlyInside) {
    const BandCase& c = GetParam();
    MetricsObserver observer({10.0, 0.0, c.ErrorMin, c.ErrorMax, {}});
    // The error is given directly and not derived from an output, so a value such as the double
    // next to -1 arrives unrounded.
    observer.StepCompleted({1, c.Error, 0.0, 0.0, 0.0, 10.0 - c.Error});
    EXPECT_EQ(observer.Result(false).BandSteps, c.BandSteps);
}

// std::nextafter gives the closest double inside each edge, so a closed edge or a tolerance would
// fail one of the first four rows. Equal or swapped limits hold no error at all: 0 is not above 0,
// and not above 1.
INSTANTIATE_TEST_SUITE_P(
    Edges, MetricBand,
    testing::Values(BandCase{"OnTheLowerEdge", -1.0, 1.0, -1.0, 0},
                    BandCase{"JustAboveTheLowerEdge", -1.0, 1.0, std::nextafter(-1.0, 0.0), 1},
                    BandCase{"OnTheUpperEdge", -1.0, 1.0, 1.0, 0},
                    BandCase{"JustBelowTheUpperEdge", -1.0, 1.0, std::nextafter(1.0, 0.0), 1},
                    BandCase{"BelowTheBand", -1.0, 1.0, -2.0, 0},
                    BandCase{"AboveTheBand", -1.0, 1.0, 2.0, 0},
                    BandCase{"ZeroInside", -1.0, 1.0, 0.0, 1},
                    BandCase{"EmptyBandOnItsOnlyValue", 0.0, 0.0, 0.0, 0},
                    BandCase{"InvertedBand", 1.0, -1.0, 0.0, 0}),
    [](const testing::TestParamInfo<BandCase>& info) { return info.param.Name; });

// The load disturbance's figures of a run of the given outputs, with a band of 0.1 around a
// setpoint of 1 (Setpoint2 2 from SetpointStep on) and a tail of 2 steps.
struct LoadCase {
    const char* Name;
    // Only whether it is zero matters to these rows. With 0.0 all three figures are empty even
    // though the outputs are pushed off; the outputs are made up and do not react to the value.
    double Disturbance;
    // The first step that counts. A value of 0 gives the same figures as 1, and one beyond the
    // last output leaves all three empty.
    int DisturbanceStep;
    // With 0 the setpoint stays 1 for the whole run.
    int SetpointStep;
    std::vector<double> Outputs;
    // The largest distance from the setpoint, on either side, from the disturbance's step to the
    // end. It is 0.0, not empty, when the disturbance acts but the output does not move.
    std::optional<double> Peak;
    // A peak at step p after a disturbance at step d is Time(p - d + 1). In kPushed with d = 4 the
    // 0.5 is at step 4, giving 0.1 s; with d = 5 the largest deviation left is the 0.25 of step 5,
    // again 0.1 s.
    std::optional<double> PeakTime;
    // The first step of the final stay in the band, on the same clock as the peak. With d = 4 the
    // output 0.95 of step 6 is within 0.1 of the setpoint and stays, giving 0.3 s. Fewer than two
    // steps in the band at the end leave it empty.
    std::optional<double> ReturnTime;
};

void PrintTo(const LoadCase& c, std::ostream* out) {
    *out << c.Name;
}

class LoadFigures : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadFigures, PeakAndReturnFromTheDisturbancesStep) {
    const LoadCase& c = GetParam();
    // The half width 0.1 decides the band here, so the fraction 0.02 before it has no effect.
    MetricsContext context{1.0, 0.0, -1.0, 1.0, {0.02, 0.1, 2}};
    context.SetpointStep = c.SetpointStep;
    context.Setpoint2 = 2.0;
    context.Disturbance = c.Disturbance;
    context.DisturbanceStep = c.DisturbanceStep;
    MetricsObserver observer(context);
    int step = 0;
    for (const double y : c.Outputs) {
        ++step;
        // The error is zero in every record although the outputs deviate, so the expected figures
        // can come only from the outputs and the setpoint in force.
        observer.StepCompleted({step, 0.0, 0.0, 0.0, 0.0, y});
    }
    const RunMetrics m = observer.Result(false);
    EXPECT_EQ(m.DisturbancePeak, c.Peak);
    EXPECT_EQ(m.DisturbancePeakTime, c.PeakTime);
    EXPECT_EQ(m.DisturbanceReturnTime, c.ReturnTime);
}

// Outputs settled on 1 until step 3, pushed off by the disturbance of step 4.
const std::vector<double> kPushed{1.0, 1.0, 1.0, 0.5, 0.75, 0.95, 1.0, 1.0};

// In the last row the disturbance acts at step 2, where the output is still on 1. Step 3 is
// measured against the new setpoint 2, so its output of 1 is the peak, at 0.2 s; step 4 is on 2, a
// return after 0.3 s.
INSTANTIATE_TEST_SUITE_P(
    Rules, LoadFigures,
    testing::Values(
        LoadCase{"NoDisturbance", 0.0, 4, 0, kPushed, NA, NA, NA},
        LoadCase{"PeakAndReturn", -1.0, 4, 0, kPushed, 0.5, Time(1), Time(3)},
        // Times run from the end of the step before the disturbance's.
        LoadCase{"LaterStepShiftsTheTimes", -1.0, 5, 0, kPushed, 0.25, Time(1), Time(2)},
        // 1 - 0.95 is exact in doubles.
        LoadCase{"BeforeTheDisturbanceDoesNotCount", 1.0, 6, 0, kPushed, 1.0 - 0.95, Time(1),
                 Time(1)},
        LoadCase{"FirstOfEqualPeaks", 1.0, 1, 0, {0.5, 1.5, 0.5, 1.0, 1.0}, 0.5, Time(1), Time(4)},
        LoadCase{"StepZeroActsFromTheFirstStep", 1.0, 0, 0, {0.5, 1.0, 1.0}, 0.5, Time(1), Time(2)},
        LoadCase{"NeverBackInTheBand", 1.0, 2, 0, {1.0, 0.5, 0.7, 0.8}, 0.5, Time(1), NA},
        // Back only for the last step, fewer than the tail of 2.
        LoadCase{"BackForLessThanTheTail", 1.0, 2, 0, {1.0, 0.5, 0.7, 1.0}, 0.5, Time(1), NA},
        LoadCase{
            "BackOnBothSidesForTheTail", 1.0, 2, 0, {1.0, 0.5, 0.95, 1.05}, 0.5, Time(1), Time(2)},
        LoadCase{"RunEndsBeforeTheDisturbance", 1.0, 9, 0, kPushed, NA, NA, NA},
        LoadCase{"DisturbanceOnTheLastStep", 1.0, 8, 0, kPushed, 0.0, Time(1), NA},
        // From the setpoint step on, the deviation is from Setpoint2 = 2.
        LoadCase{"AgainstTheActiveSetpoint",
                 1.0,
                 2,
                 3,
                 {1.0, 1.0, 1.0, 2.0, 2.0},
                 1.0,
                 Time(2),
                 Time(3)}),
    [](const testing::TestParamInfo<LoadCase>& info) { return info.param.Name; });

// Through a whole run: the figures the session gives are those of its own steps' outputs.
class OutputsSeen final : public StepObserver {
public:
    void StepCompleted(const StepRecord& record) override {
        // Step k's output ends up at index k - 1, which the loop below relies on.
        Outputs.push_back(record.ProcessOutput);
    }
    std::vector<double> Outputs;
};

TEST(RunMetrics, LoadFiguresOfARunFollowItsOutputs) {
    InputTexts texts = DefaultInputTexts();
    for (const auto& [input, text] :
         {std::pair{FieldInput::Process, "lag1"}, std::pair{FieldInput::TimeConstant, "0,5"},
          std::pair{FieldInput::Kp, "2"}, std::pair{FieldInput::Ki, "4"},
          std::pair{FieldInput::Setpoint, "1"}, std::pair{FieldInput::Disturbance, "-0,5"},
          std::pair{FieldInput::DisturbanceStep, "40"}}) {
        texts[Slot(input)] = text;
    }
    // The band is 0.02 to each side of the setpoint, and the return counts only if the last 10
    // steps hold it.
    PointSession session(texts, U',', {0.02, 0.02, 10});
    OutputsSeen seen;
    const RunReport report = session.Press(&seen);
    ASSERT_EQ(report.Error, std::nullopt);
    // Must stop the test on failure, as the loop reads the outputs up to index 99.
    ASSERT_EQ(seen.Outputs.size(), 100u);
    double peak = 0.0;
    int peakStep = 0;
    // Starts on the step before the disturbance, so if no output left the band the expected return
    // would be step 40 itself, Time(1).
    int lastOutside = 39;
    for (int k = 40; k <= 100; ++k) {
        const double deviation =
            std::fabs((E(1.0) - E(seen.Outputs[static_cast<std::size_t>(k - 1)])).RoundToDouble());
        // Strictly greater, so the first of equal deviations is the peak, the rule
        // FirstOfEqualPeaks pins.
        if (deviation > peak) {
            peak = deviation;
            peakStep = k;
        }
        if (deviation > 0.02) {
            lastOutside = k;
        }
    }
    ASSERT_GT(peak, 0.1) << "the disturbance pushes the settled output off";
    // If the last step outside is at most 90, steps 91 to 100 fill the tail of 10. Later than
    // that, the return time would be empty and the comparison below would not apply.
    ASSERT_LT(lastOutside, 91) << "and the integral term brings it back";
    EXPECT_EQ(report.Metrics.DisturbancePeak, peak);
    // Taking off 39 counts from the end of step 39, so a peak at step 40 itself is at 0.1 s.
    EXPECT_EQ(report.Metrics.DisturbancePeakTime, Time(peakStep - 39));
    // The return is the step after the last one outside the band, not the first one inside, so an
    // output that only crosses the band on its way does not count.
    EXPECT_EQ(report.Metrics.DisturbanceReturnTime, Time(lastOutside + 1 - 39));
}

} // namespace
