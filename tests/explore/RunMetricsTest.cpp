// SPDX-License-Identifier: MIT
#include "explore/RunMetrics.h"
#include "explore/PointSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

using L = long double;

InputTexts CommaTexts() {
    return DefaultInputTexts();
}

RunReport PressOnce(const InputTexts& texts) {
    PointSession session(texts, U',', 0.02);
    return session.Press();
}

// With OutputBound 0 every u is 0, so y_i = 10 sin(i/40) and e_i = 10 - y_(i-1), y_0 = 10.
TEST(RunMetrics, ZeroOutputBoundFollowsThePlainSine) {
    InputTexts texts = CommaTexts();
    texts[Slot(FieldInput::OutputBound)] = "0";
    const RunReport report = PressOnce(texts);

    L iae = 0, ise = 0, itae = 0;
    double y = 10.0;
    int band = 0;
    for (int i = 1; i <= 100; ++i) {
        const double e = static_cast<double>(10.0L - L(y));
        iae += std::fabs(L(e));
        ise += L(e) * L(e);
        itae += L(i) * std::fabs(L(e));
        band += (e > -1.2 && e < 1.2) ? 1 : 0;
        y = static_cast<double>(10.0L * sinl(L(i) / 40.0L));
    }
    const RunMetrics& m = report.Metrics;
    EXPECT_EQ(m.Steps, 100);
    EXPECT_FALSE(m.Stopped);
    EXPECT_EQ(m.Iae, static_cast<double>(iae));
    EXPECT_EQ(m.Ise, static_cast<double>(ise));
    EXPECT_EQ(m.Itae, static_cast<double>(itae));
    // The output never exceeds the setpoint 10; it starts at 10, so s = +1.
    EXPECT_EQ(m.Overshoot, 0.0);
    EXPECT_EQ(m.PeakStep, 0);
    EXPECT_EQ(m.SettlingStep, 0);
    // Only step 1 has e = 0 and so u_unbounded = 0 = u.
    EXPECT_EQ(m.SaturatedSteps, 99);
    EXPECT_EQ(m.BandSteps, band);
    EXPECT_EQ(m.FinalError, static_cast<double>(10.0L - L(y)));
    EXPECT_EQ(report.OutputText, "5,98472144103957");
}

// The default run's known steps: bounded in steps 2 to 10, accumulating in 1 and 46 to 85.
TEST(RunMetrics, DefaultRunsFromStartUp) {
    PointSession session(CommaTexts(), U',', 0.02);
    const RunReport first = session.Press();
    EXPECT_EQ(first.Metrics.Steps, 100);
    EXPECT_EQ(first.Metrics.SaturatedSteps, 9);
    EXPECT_EQ(first.Metrics.BandSteps, 41);
    EXPECT_EQ(first.Metrics.FinalError, 3.3639610168391476);
    EXPECT_EQ(first.OutputText, "6,63603898316085");
    // The second run starts from 6.636...: a setpoint above it, no overshoot, same end.
    const RunReport second = session.Press();
    EXPECT_EQ(second.Metrics.FinalError, first.Metrics.FinalError);
    EXPECT_EQ(second.Metrics.Overshoot, 0.0);
}

TEST(RunMetrics, StoppedRunCountsItsCompletedSteps) {
    InputTexts texts = CommaTexts();
    texts[Slot(FieldInput::Setpoint)] = "1E308";
    texts[Slot(FieldInput::ErrorMax)] = "1,7E308";
    texts[Slot(FieldInput::ErrorMin)] = "-1";
    texts[Slot(FieldInput::Ki)] = "0";
    texts[Slot(FieldInput::Kd)] = "0";
    texts[Slot(FieldInput::InitialOutput)] = "0";
    PointSession session(texts, U',', 0.02);
    const RunReport report = session.Press();
    // Step 1 accumulates 1E308; step 2's sum 2E308 overflows inside the step.
    EXPECT_TRUE(report.Metrics.Stopped);
    EXPECT_EQ(report.Metrics.Steps, 1);
    EXPECT_EQ(report.Error, "Floating point overflow");
    EXPECT_EQ(report.Metrics.Iae, 1e308);
    EXPECT_TRUE(std::isinf(report.Metrics.Ise)) << "a metric may leave the double range";
}

TEST(RunMetrics, FieldErrorStopsBeforeAnyStepAndKeepsTheDisplay) {
    InputTexts texts = CommaTexts();
    texts[Slot(FieldInput::Kp)] = "1 x";
    PointSession session(texts, U',', 0.02);
    const RunReport report = session.Press();
    EXPECT_TRUE(report.Metrics.Stopped);
    EXPECT_EQ(report.Metrics.Steps, 0);
    EXPECT_EQ(report.Metrics.SettlingStep, 0);
    EXPECT_EQ(report.Error, "'1 x' is not a valid floating point value");
    EXPECT_EQ(report.OutputText, "0,0") << "the display's text at start-up";
}

// Rules at their edges, on made-up steps: outputs y_k for k = 1.., setpoint 10.
struct EdgeCase {
    std::string Name;
    double StartOutput;
    std::vector<double> Outputs;
    double Overshoot;
    int PeakStep;
    int SettlingStep;
};

// Test names show the row's name, never the bytes of the row.
void PrintTo(const EdgeCase& c, std::ostream* out) {
    *out << c.Name;
}

class MetricEdges : public testing::TestWithParam<EdgeCase> {};

TEST_P(MetricEdges, OvershootAndSettling) {
    const EdgeCase& c = GetParam();
    MetricsObserver observer({10.0, c.StartOutput, -1.0, 1.0, 0.02});
    int step = 0;
    for (const double y : c.Outputs) {
        ++step;
        observer.StepCompleted({step, 0.0, 0.0, 0.0, 0.0, y});
    }
    const RunMetrics m = observer.Result(false);
    EXPECT_EQ(m.Overshoot, c.Overshoot);
    EXPECT_EQ(m.PeakStep, c.PeakStep);
    EXPECT_EQ(m.SettlingStep, c.SettlingStep);
}

// The band is 0.02 * 10 = 0.2 around the setpoint 10; y - 10 is exact for these outputs.
INSTANTIATE_TEST_SUITE_P(
    Rules, MetricEdges,
    testing::Values(
        EdgeCase{"OnTheBandEdgeIsSettled", 0.0, {5.0, 9.8, 10.2, 10.0}, 10.2 - 10.0, 3, 2},
        EdgeCase{"LeavingAtTheLastStepNeverSettles", 0.0, {10.0, 10.0, 9.7}, 0.0, 0, 0},
        EdgeCase{"InsideFromTheFirstStep", 0.0, {10.1, 9.9}, 10.1 - 10.0, 1, 1},
        EdgeCase{"EqualPeaksGiveTheFirstStep", 0.0, {9.0, 10.5, 9.0, 10.5}, 0.5, 2, 0},
        EdgeCase{"FromAboveCountsTheDropBelow", 20.0, {15.0, 9.0, 10.0}, 1.0, 2, 3},
        EdgeCase{"StartingOnTheSetpointLooksUpward", 10.0, {9.0, 10.25}, 0.25, 2, 0},
        EdgeCase{"StayingBelowHasNoOvershoot", 0.0, {1.0, 9.85}, 0.0, 0, 2}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return info.param.Name; });

} // namespace
