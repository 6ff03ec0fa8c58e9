// SPDX-License-Identifier: MIT
#include "analysis/PointSession.h"
#include "analysis/ScenarioInputs.h"
#include "tests/support/LinearProcessReference.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Texts = std::vector<std::pair<FieldInput, std::string>>;

// The window's texts with a point as the separator, then the row's.
InputTexts PointTexts(const Texts& changes) {
    // The values set here are point-separated because Stored reads them with std::stod, which
    // stops at a comma: the default Kd text "0,1" would come out as 0 there.
    InputTexts texts = DefaultInputTexts();
    texts[Slot(FieldInput::ErrorMax)] = "1.2";
    texts[Slot(FieldInput::ErrorMin)] = "-1.2";
    texts[Slot(FieldInput::Ki)] = "0.3";
    texts[Slot(FieldInput::Kd)] = "0.1";
    texts[Slot(FieldInput::OutputBound)] = "10";
    texts[Slot(FieldInput::InitialOutput)] = "0";
    // Applied last and in order, so a change replaces the text set above it, and of two changes to
    // one input the later one stands. CourseLoop builds on this.
    for (const auto& [input, text] : changes) {
        texts[Slot(input)] = text;
    }
    return texts;
}

// Every stored number of the step records, bit for bit, against the reference; the first
// difference's description, or nothing.
std::optional<std::string> FirstDifference(const std::vector<StepRecord>& got,
                                           const std::vector<ReferenceStep>& expected) {
    // Compared first because the loop below indexes both vectors with one k; a run that stopped
    // early would otherwise be read past its end.
    if (got.size() != expected.size()) {
        return "the run has " + std::to_string(got.size()) + " steps";
    }
    // Bit patterns instead of ==, which would take -0.0 for 0.0 and call a NaN different from
    // itself.
    const auto same = [](double a, double b) {
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    };
    // Fields are compared in the order a step builds on them: error, sum, output before and after
    // the bound, process output. A wrong sum is therefore named itself, not the u and y that
    // follow from it. Steps count from 1 in the message, so k = 0 reads "of step 1".
    for (std::size_t k = 0; k < got.size(); ++k) {
        const StepRecord& r = got[k];
        const ReferenceStep& x = expected[k];
        const std::string step = " of step " + std::to_string(k + 1);
        if (!same(r.Error, x.Error)) {
            return "e" + step;
        }
        if (!same(r.ErrorSum, x.ErrorSum)) {
            return "the sum" + step;
        }
        if (!same(r.UnboundedOutput, x.Unbounded)) {
            return "u before the bound" + step;
        }
        if (!same(r.RegulatorOutput, x.U)) {
            return "u" + step;
        }
        if (!same(r.ProcessOutput, x.Output)) {
            return "y" + step;
        }
    }
    return std::nullopt;
}

// Keeps a copy of each record it is handed, so that the steps outlive the press and the session
// that made them.
class StepList final : public StepObserver {
public:
    void StepCompleted(const StepRecord& record) override { Steps.push_back(record); }
    std::vector<StepRecord> Steps;
};

// Presses a fresh session once and returns its steps. The check is an EXPECT because gtest's
// ASSERT macros return void and cannot stand in a function with a result. After a failed press the
// caller therefore still gets whatever steps were taken. The message, with its dereference of
// Error, is evaluated only when the check fails, that is, when there is an error.
std::vector<StepRecord> RunOnce(const InputTexts& texts) {
    PointSession session(texts, U'.');
    StepList steps;
    const RunReport report = session.Press(&steps);
    EXPECT_FALSE(report.Error) << *report.Error;
    return steps.Steps;
}

// Reads a number with the standard library instead of the program's own parser, so that a parsing
// mistake there shows as a difference from the reference. A text that does not start with a number
// makes std::stod throw.
double Stored(const InputTexts& texts, FieldInput input) {
    return std::stod(texts[Slot(input)]);
}

// Gains, limits, setpoint and initial output come from the texts through Stored; the process, the
// load, the second setpoint and the step count come from ReadScenario, so for these the reference
// shares the program's reading. The braces fill by position, and swapping two of the doubles would
// still compile.
ReferenceLoop LoopOf(const InputTexts& texts) {
    const Scenario s = ReadScenario(texts, U'.');
    ReferenceLoop loop{Stored(texts, FieldInput::ErrorMax),
                       Stored(texts, FieldInput::ErrorMin),
                       Stored(texts, FieldInput::Kp),
                       Stored(texts, FieldInput::Ki),
                       Stored(texts, FieldInput::Kd),
                       Stored(texts, FieldInput::Setpoint),
                       Stored(texts, FieldInput::OutputBound),
                       Stored(texts, FieldInput::InitialOutput),
                       s.Process};
    loop.Disturbance = s.Disturbance;
    loop.DisturbanceStep = s.DisturbanceStep;
    loop.SetpointStep = s.SetpointStep;
    loop.Setpoint2 = s.Setpoint2;
    loop.Steps = s.Steps;
    return loop;
}

// One row of the table. Name becomes part of the gtest name, so it has to be unique among the rows
// and free of spaces and punctuation; Changes are laid over the texts of PointTexts.
struct LoopCase {
    std::string Name;
    Texts Changes;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of LoopCase;
// without it a failure would print the row's raw bytes.
void PrintTo(const LoopCase& c, std::ostream* out) {
    *out << c.Name;
}

class ScenarioLoop : public testing::TestWithParam<LoopCase> {};

// Every stored number of a closed loop is the one the written equations give, evaluated apart
// from the program: a press alone, and beside seven others as a sweep takes it.
TEST_P(ScenarioLoop, StoresWhatTheWrittenEquationsGive) {
    // The single press is asserted first: if it already differs, the lanes below would just repeat
    // the failure.
    const InputTexts texts = PointTexts(GetParam().Changes);
    const std::vector<ReferenceStep> expected = RunReferenceLoop(LoopOf(texts));
    const std::optional<std::string> difference = FirstDifference(RunOnce(texts), expected);
    ASSERT_FALSE(difference) << *difference;

    // A sweep's lanes: this loop between the exercise's sine and others of its own kind.
    std::vector<PointSession> sessions;
    // Lanes 1, 4 and 7 run the unchanged texts, and lanes 0, 2, 3, 5 and 6 this row's loop. In
    // rows that change Steps the lanes also differ in length, such as 2500 steps beside 100, so a
    // lane must not be disturbed by a neighbour that ends sooner or later.
    for (int l = 0; l < 8; ++l) {
        sessions.emplace_back(l % 3 == 1 ? PointTexts({}) : texts, U'.');
    }
    std::vector<RunReport> reports(sessions.size());
    PointSession::PressTogether(sessions, reports);
    for (std::size_t l = 0; l < sessions.size(); ++l) {
        if (l % 3 != 1) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(sessions[l].State().ProcessOutput),
                      std::bit_cast<std::uint64_t>(expected.back().Output))
                << "lane " << l;
            // Index 57 is step 58, a point inside the run. The shortest row has 60 steps, so the
            // entry exists in every row; a row of fewer than 58 would read past the end of
            // expected.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(sessions[l].State().OutputTrace[57]),
                      std::bit_cast<std::uint64_t>(expected[57].Output))
                << "lane " << l;
        }
    }
}

// Rows that name no Process run the default sine. A step lasts 0.1, so a dead time of 0.7 is seven
// steps and one of 15 is 150, more than the default run of 100 steps holds.
INSTANTIATE_TEST_SUITE_P(
    Table, ScenarioLoop,
    testing::Values(
        LoopCase{"FirstOrder", {{FieldInput::Process, "lag1"}, {FieldInput::Gain, "2"}}},
        LoopCase{"FirstOrderFasterThanAStep",
                 {{FieldInput::Process, "lag1"}, {FieldInput::TimeConstant, "0.05"}}},
        LoopCase{"SecondOrderUnderdamped",
                 {{FieldInput::Process, "lag2"},
                  {FieldInput::Damping, "0.3"},
                  {FieldInput::NaturalFrequency, "2"}}},
        LoopCase{"SecondOrderOverdamped",
                 {{FieldInput::Process, "lag2"},
                  {FieldInput::Damping, "2.5"},
                  {FieldInput::Gain, "1.5"}}},
        LoopCase{"SecondOrderCritical", {{FieldInput::Process, "lag2"}}},
        LoopCase{"DeadTimeOfSevenSteps",
                 {{FieldInput::Process, "fopdt"},
                  {FieldInput::DeadTime, "0.7"},
                  {FieldInput::TimeConstant, "2"}}},
        LoopCase{"DeadTimeOfNone", {{FieldInput::Process, "fopdt"}, {FieldInput::DeadTime, "0"}}},
        LoopCase{"Integrator",
                 {{FieldInput::Process, "integrator"},
                  {FieldInput::TimeConstant, "0.5"},
                  {FieldInput::Gain, "0.8"}}},
        LoopCase{"FirstOrderWithLoadAndSetpointStep",
                 {{FieldInput::Process, "lag1"},
                  {FieldInput::Disturbance, "-3"},
                  {FieldInput::DisturbanceStep, "30"},
                  {FieldInput::SetpointStep, "60"},
                  {FieldInput::Setpoint2, "4"}}},
        LoopCase{"DeadTimeWithLoadFromTheStart",
                 {{FieldInput::Process, "fopdt"},
                  {FieldInput::Disturbance, "2.5"},
                  {FieldInput::DisturbanceStep, "0"}}},
        LoopCase{"SineWithLoad",
                 {{FieldInput::Disturbance, "2"}, {FieldInput::DisturbanceStep, "20"}}},
        LoopCase{"SineWithSetpointStep",
                 {{FieldInput::SetpointStep, "40"}, {FieldInput::Setpoint2, "-5"}}},
        // Runs longer than the exercise's: the sine's step number grows on, the slow lag's
        // output keeps its memory, a dead time and a load beyond 100 steps act where they say.
        LoopCase{"SineOverALongRun", {{FieldInput::Steps, "2500"}}},
        LoopCase{"SlowFirstOrderOverALongRun",
                 {{FieldInput::Process, "lag1"},
                  {FieldInput::TimeConstant, "40"},
                  {FieldInput::Steps, "3000"}}},
        LoopCase{"DeadTimeAndLoadBeyondTheExercisesRun",
                 {{FieldInput::Process, "fopdt"},
                  {FieldInput::DeadTime, "15"},
                  {FieldInput::TimeConstant, "5"},
                  {FieldInput::Disturbance, "-2"},
                  {FieldInput::DisturbanceStep, "700"},
                  {FieldInput::SetpointStep, "400"},
                  {FieldInput::Setpoint2, "3"},
                  {FieldInput::Steps, "1000"}}},
        LoopCase{"ShorterThanTheExercisesRun",
                 {{FieldInput::Process, "lag2"}, {FieldInput::Steps, "60"}}}),
    [](const testing::TestParamInfo<LoopCase>& info) { return info.param.Name; });

// The loop a course starts from: a unit setpoint step from rest, the whole error integrated.
Texts CourseLoop(Texts changes) {
    // Inserted at the front so that the test's own changes come later and win in PointTexts. Kd,
    // for example, is first "0.1" there, then "0" from here, then whatever the test gives. The
    // error limits of 1e9 lie far beyond any error of a unit step.
    changes.insert(changes.begin(), {{FieldInput::ErrorMax, "1e9"},
                                     {FieldInput::ErrorMin, "-1e9"},
                                     {FieldInput::Setpoint, "1"},
                                     {FieldInput::InitialOutput, "0"},
                                     {FieldInput::OutputBound, "100"},
                                     {FieldInput::Kd, "0"}});
    return changes;
}

// Needs at least one step, since back() of an empty vector is undefined.
double LastOutput(const std::vector<StepRecord>& steps) {
    return steps.back().ProcessOutput;
}

// Proportional action alone leaves an offset on a first-order process: the output approaches
// K Kp / (1 + K Kp) of the step from below and never passes it.
TEST(TextbookLoops, ProportionalAloneReachesItsFractionOfTheStepAndNoMore) {
    const std::vector<StepRecord> steps =
        RunOnce(PointTexts(CourseLoop({{FieldInput::Process, "lag1"},
                                       {FieldInput::Gain, "2"},
                                       {FieldInput::Kp, "1.5"},
                                       {FieldInput::Ki, "0"}})));
    // 3 / 4 = 0.75, which a double holds exactly, so the comparison in the loop needs no
    // tolerance.
    const double fraction = 2 * 1.5 / (1 + 2 * 1.5);
    for (const StepRecord& r : steps) {
        ASSERT_LE(r.ProcessOutput, fraction) << "step " << r.Step;
    }
    // The margin is about nine times the spacing of doubles just below 0.75, so the run has to end
    // practically on the limit.
    EXPECT_GT(LastOutput(steps), fraction - 1e-15);
}

// The integral term removes that offset.
TEST(TextbookLoops, FirstOrderWithProportionalAndIntegralSettlesWithoutOffset) {
    const std::vector<StepRecord> steps =
        RunOnce(PointTexts(CourseLoop({{FieldInput::Process, "lag1"},
                                       {FieldInput::Gain, "2"},
                                       {FieldInput::Kp, "1"},
                                       {FieldInput::Ki, "2"}})));
    // Steps 91 to 100 of the default run. Ten in a row are checked because an output still
    // swinging could happen to cross 1 at the last one. The unsigned subtraction needs a run of at
    // least ten steps, or it wraps around.
    for (std::size_t k = steps.size() - 10; k < steps.size(); ++k) {
        EXPECT_LT(std::abs(steps[k].ProcessOutput - 1), 1e-6) << "step " << k + 1;
    }
}

// An integrating process holds any output without an input: proportional action alone takes
// it to the setpoint.
TEST(TextbookLoops, IntegratingProcessNeedsNoIntegralTerm) {
    // With Ki and Kd at 0 the regulator's output is Kp times the error, which vanishes at the
    // setpoint, and the process then stays where it is.
    const std::vector<StepRecord> steps =
        RunOnce(PointTexts(CourseLoop({{FieldInput::Process, "integrator"},
                                       {FieldInput::TimeConstant, "0.2"},
                                       {FieldInput::Kp, "2"},
                                       {FieldInput::Ki, "0"}})));
    for (std::size_t k = steps.size() - 10; k < steps.size(); ++k) {
        EXPECT_LT(std::abs(steps[k].ProcessOutput - 1), 1e-8) << "step " << k + 1;
    }
}

// A scenario that cannot be read is the press's error before its run starts: nothing of the
// state changes, no step is taken.
TEST(ScenarioLoops, AnUnreadableScenarioStopsThePressBeforeItsRun) {
    // The constructor accepts the text; the refusal appears in the report of Press.
    PointSession session(
        PointTexts({{FieldInput::Process, "lag1"}, {FieldInput::TimeConstant, "-2"}}), U'.');
    StepList steps;
    const RunReport report = session.Press(&steps);
    // Asserted, not expected, because the next line dereferences the optional.
    ASSERT_TRUE(report.Error);
    EXPECT_EQ(*report.Error, "TimeConstant must be greater than 0, not '-2'");
    EXPECT_TRUE(steps.Steps.empty());
    EXPECT_EQ(report.Metrics.Steps, 0);
    EXPECT_EQ(session.State().ProcessOutput, 0.0);
}

// Generated loops of every process, gains and parameters drawn over wide ranges (the same ones
// at every run of the test): the rare steps where another order or grouping of a formula's
// operations would round differently come up among their 50,000 steps.
TEST(ScenarioLoops, GeneratedOnesStoreWhatTheWrittenEquationsGive) {
    // The standard fixes this engine's sequence but not the distribution's algorithm, so another
    // standard library may draw other loops from the same seed.
    std::mt19937_64 random(20270103);
    const auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    // Six significant digits fit the buffer with room to spare. The rounding does no harm, since
    // the session and the reference both start from the rounded text.
    const auto text = [](double value) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.6g", value);
        return std::string(buffer);
    };
    const char* processes[] = {"lag1", "lag2", "fopdt", "integrator"};
    for (int n = 0; n < 500; ++n) {
        const std::string process = processes[n % 4];
        // Entries of a braced list are evaluated left to right, so the draws have a fixed order;
        // adding or moving one changes all values after it. ErrorMin stays at or below 0 and
        // ErrorMax at or above it, so the limits cannot cross.
        Texts changes{{FieldInput::Process, process},
                      {FieldInput::Kp, text(uniform(-1, 4))},
                      {FieldInput::Ki, text(uniform(0, 3))},
                      {FieldInput::Kd, text(uniform(0, 0.5))},
                      {FieldInput::Setpoint, text(uniform(-20, 20))},
                      {FieldInput::ErrorMax, text(uniform(0, 20))},
                      {FieldInput::ErrorMin, text(uniform(-20, 0))},
                      {FieldInput::OutputBound, text(uniform(1, 50))},
                      {FieldInput::InitialOutput, text(uniform(-10, 10))},
                      {FieldInput::Gain, text(uniform(-3, 5))},
                      {FieldInput::Disturbance, text(uniform(-5, 5))},
                      {FieldInput::DisturbanceStep, std::to_string(n % 101)},
                      {FieldInput::SetpointStep, std::to_string((n * 7) % 101)},
                      {FieldInput::Setpoint2, text(uniform(-20, 20))}};
        // A lag2 loop draws two parameters here and the others one, so the process order also
        // shapes the later draws. Damping up to 3 covers both oscillating and overdamped loops.
        if (process != "lag2") {
            changes.push_back({FieldInput::TimeConstant, text(uniform(0.01, 20))});
        } else {
            changes.push_back({FieldInput::Damping, text(uniform(0, 3))});
            changes.push_back({FieldInput::NaturalFrequency, text(uniform(0.05, 10))});
        }
        // Taken from n, not drawn, to give whole steps of 0.1. As fopdt falls on n = 2, 6, 10 and
        // so on, the dead times are 0.2, 0.6, up to 3.8.
        if (process == "fopdt") {
            changes.push_back({FieldInput::DeadTime, text(static_cast<double>(n % 40) / 10.0)});
        }
        const InputTexts texts = PointTexts(changes);
        const std::optional<std::string> difference =
            FirstDifference(RunOnce(texts), RunReferenceLoop(LoopOf(texts)));
        // Stops at the first differing loop; its number is enough to find it again, as the seed is
        // fixed.
        ASSERT_FALSE(difference) << "loop " << n << " (" << process << "): " << *difference;
    }
}

} // namespace
