// SPDX-License-Identifier: MIT
#include "explore/RunMetrics.h"
#include "explore/PointSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using E = ExtendedFloat;

// Returned by value, so a test can overwrite single slots without affecting another. Numbers in
// these texts take a decimal comma, matching the U',' given to the sessions.
InputTexts CommaTexts() {
    return DefaultInputTexts();
}

// Makes a new session for the one press, so nothing carries over from an earlier run. Tests that
// need a second press keep their own session.
RunReport PressOnce(const InputTexts& texts) {
    PointSession session(texts, U',', 0.02);
    return session.Press();
}

// With OutputBound 0 every u is 0, so y_i = 10 sin(i/40) and e_i = 10 - y_(i-1), y_0 = 10.
TEST(RunMetrics, ZeroOutputBoundFollowsThePlainSine) {
    InputTexts texts = CommaTexts();
    texts[Slot(FieldInput::OutputBound)] = "0";
    const RunReport report = PressOnce(texts);

    // The sums stay in ExtendedFloat and are rounded once, after the loop. The comparisons below
    // are exact, so rounding at every step could already change the last bits.
    E iae(0.0), ise(0.0), itae(0.0);
    double y = 10.0;
    int band = 0;
    for (int i = 1; i <= 100; ++i) {
        // The error comes from the previous step's output, so y may only be updated at the end of
        // the loop body. It is rounded to a double here, before it enters the sums.
        const double e = (E(10.0) - E(y)).RoundToDouble();
        iae = iae + Abs(E(e));
        ise = ise + E(e) * E(e);
        itae = itae + E(i) * Abs(E(e));
        band += (e > -1.2 && e < 1.2) ? 1 : 0;
        y = (E(10.0) * NearestSine(E(i) / E(40.0))).RoundToDouble();
    }
    const RunMetrics& m = report.Metrics;
    EXPECT_EQ(m.Steps, 100);
    EXPECT_FALSE(m.Stopped);
    EXPECT_EQ(m.Iae, iae.RoundToDouble());
    EXPECT_EQ(m.Ise, ise.RoundToDouble());
    EXPECT_EQ(m.Itae, itae.RoundToDouble());
    // The output never exceeds the setpoint 10; it starts at 10, so s = +1.
    EXPECT_EQ(m.Overshoot, 0.0);
    // Step numbers start at 1, so 0 means that there was no peak.
    EXPECT_EQ(m.PeakStep, 0);
    // The run ends near 5.98, far outside the 0.2 around the setpoint, so it has not settled.
    EXPECT_EQ(m.SettlingStep, 0);
    // Only step 1 has e = 0 and so u_unbounded = 0 = u.
    EXPECT_EQ(m.SaturatedSteps, 99);
    EXPECT_EQ(m.BandSteps, band);
    // After the loop y is the output of step 100, which has not entered any of the sums: 10 - 5.98
    // leaves about 4.02.
    EXPECT_EQ(m.FinalError, (E(10.0) - E(y)).RoundToDouble());
    EXPECT_EQ(report.OutputText, "5,98472144103957");
}

// The default run's known steps: bounded in steps 2 to 10, accumulating in 1 and 46 to 85.
TEST(RunMetrics, DefaultRunsFromStartUp) {
    PointSession session(CommaTexts(), U',', 0.02);
    const RunReport first = session.Press();
    EXPECT_EQ(first.Metrics.Steps, 100);
    EXPECT_EQ(first.Metrics.SaturatedSteps, 9);
    // Step 1 and the forty steps from 46 to 85.
    EXPECT_EQ(first.Metrics.BandSteps, 41);
    EXPECT_EQ(first.Metrics.FinalError, 3.3639610168391476);
    EXPECT_EQ(first.OutputText, "6,63603898316085");
    // The second run starts from 6.636...: a setpoint above it, no overshoot, same end.
    const RunReport second = session.Press();
    // The session keeps its state between presses, so this run starts elsewhere than the first and
    // still has to end on the same double.
    EXPECT_EQ(second.Metrics.FinalError, first.Metrics.FinalError);
    EXPECT_EQ(second.Metrics.Overshoot, 0.0);
}

TEST(RunMetrics, StoppedRunCountsItsCompletedSteps) {
    InputTexts texts = CommaTexts();
    texts[Slot(FieldInput::Setpoint)] = "1E308";
    // The upper limit has to lie above the error of 1E308, or step 1 would not accumulate it and
    // the sum would not overflow.
    texts[Slot(FieldInput::ErrorMax)] = "1,7E308";
    texts[Slot(FieldInput::ErrorMin)] = "-1";
    texts[Slot(FieldInput::Ki)] = "0";
    texts[Slot(FieldInput::Kd)] = "0";
    texts[Slot(FieldInput::InitialOutput)] = "0";
    PointSession session(texts, U',', 0.02);
    const RunReport report = session.Press();
    // Step 1 accumulates 1E308; step 2's sum 2E308 overflows inside the step.
    EXPECT_TRUE(report.Metrics.Stopped);
    // The step that overflows is not counted, and the sums hold step 1 alone.
    EXPECT_EQ(report.Metrics.Steps, 1);
    EXPECT_EQ(report.Error, "Floating point overflow");
    EXPECT_EQ(report.Metrics.Iae, 1e308);
    // The square of 1E308 is 1E616. The extended sum can hold it, and it turns infinite when
    // rounded to a double, without stopping the run.
    EXPECT_TRUE(std::isinf(report.Metrics.Ise)) << "a metric may leave the double range";
}

TEST(RunMetrics, FieldErrorStopsBeforeAnyStepAndKeepsTheDisplay) {
    InputTexts texts = CommaTexts();
    texts[Slot(FieldInput::Kp)] = "1 x";
    PointSession session(texts, U',', 0.02);
    const RunReport report = session.Press();
    EXPECT_TRUE(report.Metrics.Stopped);
    // The text is rejected as a whole although it begins with a number, and no step runs on a
    // partly read value.
    EXPECT_EQ(report.Metrics.Steps, 0);
    EXPECT_EQ(report.Metrics.SettlingStep, 0);
    EXPECT_EQ(report.Error, "'1 x' is not a valid floating point value");
    EXPECT_EQ(report.OutputText, "0,0") << "the display's text at start-up";
}

// Pinned bits: the x87 and the MPFR arithmetic, and every processor, must give these exactly.
// The second press of each starts from the first one's output, as a sweep's --runs 2 does.
struct PinnedMetrics {
    // Becomes part of the test's name, so it must be unique in its list and made of letters,
    // digits and underscores.
    std::string Name;
    // Changes to the default texts; an empty list runs the defaults as they are.
    std::vector<std::pair<FieldInput, std::string>> Texts;
    double Iae;
    double Ise;
    double Itae;
    double Overshoot;
    int PeakStep;
    double FinalError;
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as the
// struct.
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
    PointSession session(texts, U',', 0.02);
    // The first report is dropped; this press is there to move the session's state on to where the
    // second one starts.
    session.Press();
    const RunMetrics m = session.Press().Metrics;
    // EXPECT_EQ compares doubles exactly, where EXPECT_DOUBLE_EQ would let a few units in the last
    // place through. The hexadecimal literals below spell out the bits without a decimal
    // conversion.
    EXPECT_EQ(m.Iae, c.Iae);
    EXPECT_EQ(m.Ise, c.Ise);
    EXPECT_EQ(m.Itae, c.Itae);
    EXPECT_EQ(m.Overshoot, c.Overshoot);
    EXPECT_EQ(m.PeakStep, c.PeakStep);
    EXPECT_EQ(m.FinalError, c.FinalError);
}

INSTANTIATE_TEST_SUITE_P(Runs, MetricBits,
                         testing::Values(PinnedMetrics{"DefaultTexts",
                                                       {},
                                                       0x1.499955ea62c57p+8,
                                                       0x1.2738338f122dep+11,
                                                       0x1.135df7cf9306bp+13,
                                                       0.0,
                                                       0,
                                                       0x1.ae96464c2be8ep+1},
                                         PinnedMetrics{"OvershootingGains",
                                                       {{FieldInput::Kp, "0,7"},
                                                        {FieldInput::Ki, "0,13"},
                                                        {FieldInput::Kd, "0,37"},
                                                        {FieldInput::Setpoint, "7,3"}},
                                                       0x1.dc6a235154c8dp+7,
                                                       0x1.db731671feedp+9,
                                                       0x1.0cd3d7677fe83p+13,
                                                       0x1.5998ce2a81f5ap+1,
                                                       61,
                                                       0x1.15bd34d23c2cp+0}),
                         [](const testing::TestParamInfo<PinnedMetrics>& info) {
                             return info.param.Name;
                         });

// Rules at their edges, on made-up steps: outputs y_k for k = 1...
struct EdgeCase {
    std::string Name;
    double Setpoint;
    // Decides which side counts as overshoot. From 20 with a setpoint of 10 the drop to 9 is an
    // overshoot of 1; from 0, or from 10 itself, only outputs above 10 count.
    double StartOutput;
    std::vector<double> Outputs;
    double Overshoot;
    // The first step to reach the largest overshoot: 9, 10.5, 9, 10.5 gives 2 and not 4. It is 0
    // without overshoot.
    int PeakStep;
    // The first step of the stretch inside the band that lasts to the end of the run. Outputs 15,
    // 9, 10 around 10 give 3; 10, 10, 9.7 give 0, as the last step is outside.
    int SettlingStep;
};

// Test names show the row's name, never the bytes of the row.
void PrintTo(const EdgeCase& c, std::ostream* out) {
    *out << c.Name;
}

class MetricEdges : public testing::TestWithParam<EdgeCase> {};

TEST_P(MetricEdges, OvershootAndSettling) {
    const EdgeCase& c = GetParam();
    MetricsObserver observer({c.Setpoint, c.StartOutput, -1.0, 1.0, 0.02});
    int step = 0;
    for (const double y : c.Outputs) {
        // Counted up before use, so the first output is step 1, as in a real run.
        ++step;
        // The error and the other values are left at 0, since the results checked here follow from
        // the outputs.
        observer.StepCompleted({step, 0.0, 0.0, 0.0, 0.0, y});
    }
    const RunMetrics m = observer.Result(false);
    EXPECT_EQ(m.Overshoot, c.Overshoot);
    EXPECT_EQ(m.PeakStep, c.PeakStep);
    EXPECT_EQ(m.SettlingStep, c.SettlingStep);
}

// The band is 0.02 * |Setpoint| = 0.2 around the setpoint; y - Setpoint is exact for these
// outputs, and a setpoint of -10 mirrors one of 10.
INSTANTIATE_TEST_SUITE_P(
    Rules, MetricEdges,
    testing::Values(
        EdgeCase{"OnTheBandEdgeIsSettled", 10.0, 0.0, {5.0, 9.8, 10.2, 10.0}, 10.2 - 10.0, 3, 2},
        EdgeCase{"LeavingAtTheLastStepNeverSettles", 10.0, 0.0, {10.0, 10.0, 9.7}, 0.0, 0, 0},
        EdgeCase{"InsideFromTheFirstStep", 10.0, 0.0, {10.1, 9.9}, 10.1 - 10.0, 1, 1},
        EdgeCase{"EqualPeaksGiveTheFirstStep", 10.0, 0.0, {9.0, 10.5, 9.0, 10.5}, 0.5, 2, 0},
        EdgeCase{"FromAboveCountsTheDropBelow", 10.0, 20.0, {15.0, 9.0, 10.0}, 1.0, 2, 3},
        EdgeCase{"StartingOnTheSetpointLooksUpward", 10.0, 10.0, {9.0, 10.25}, 0.25, 2, 0},
        EdgeCase{"StayingBelowHasNoOvershoot", 10.0, 0.0, {1.0, 9.85}, 0.0, 0, 2},
        EdgeCase{"NegativeSetpointHasTheSameBand",
                 -10.0,
                 0.0,
                 {-5.0, -9.8, -10.2, -10.0},
                 10.2 - 10.0,
                 3,
                 2},
        EdgeCase{"NegativeSetpointFromBelowLooksUpward", -10.0, -20.0, {-9.5, -10.1}, 0.5, 1, 2},
        EdgeCase{"SetpointZeroSettlesOnlyOnIt", 0.0, 0.0, {0.0, 0x1p-1074, 0.0}, 0x1p-1074, 2, 3}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return info.param.Name; });

// The error band of the sum, open at both edges, on made-up errors: ErrorMin -1, ErrorMax 1.
struct BandCase {
    std::string Name;
    double ErrorMin;
    double ErrorMax;
    double Error;
    // Either 0 or 1, as a single step is fed.
    int BandSteps;
};

void PrintTo(const BandCase& c, std::ostream* out) {
    *out << c.Name;
}

class MetricBand : public testing::TestWithParam<BandCase> {};

TEST_P(MetricBand, CountsOnlyErrorsStrictlyInside) {
    const BandCase& c = GetParam();
    MetricsObserver observer({10.0, 0.0, c.ErrorMin, c.ErrorMax, 0.02});
    observer.StepCompleted({1, c.Error, 0.0, 0.0, 0.0, 10.0 - c.Error});
    EXPECT_EQ(observer.Result(false).BandSteps, c.BandSteps);
}

// std::nextafter gives the closest double inside an edge, so these rows tell an open edge from a
// closed one by the smallest possible difference. With equal limits or inverted ones no error is
// both above the lower and below the upper, so even 0 is not counted.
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

} // namespace
