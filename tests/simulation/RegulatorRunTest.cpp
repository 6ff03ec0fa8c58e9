// SPDX-License-Identifier: MIT
#include "simulation/RegulatorRun.h"
#include "simulation/Exceptions.h"
#include "simulation/ProcessModel.h"
#include "simulation/SimulationState.h"
#include "tests/support/ExtendedText.h"
#include "tests/support/ProcessSineReference.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TraceBits.h"
#include "text/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The state right after the window opened with the default texts.
SimulationState StartedState() {
    SimulationState state;
    state.Reset();
    // The default setpoint is 10 as well, so the first default step has error 0 and u 0, and
    // stores 10 * sin(1/40) = 0.249973959147123.
    state.ProcessOutput = 10.0;
    return state;
}

// The point matches the tables here; the run's own displays use the comma of the default texts.
std::string PointText(double value) {
    return FormatNumber(value, U'.');
}

// One step's expected values twice over. The texts check what a user reads, at most 15 significant
// digits; the hexadecimal doubles also catch a change in the last bit, which the texts would hide.
struct ExampleRow {
    int Step;
    // As the displays show them, with a point.
    const char* Error;
    const char* ErrorSum;
    const char* Unbounded;
    const char* Bounded;
    const char* Output;
    // The stored doubles, bit for bit.
    double ErrorBits, ErrorSumBits, UnboundedBits, BoundedBits, OutputBits;
};

const ExampleRow kFirstDefaultRun[] = {
    {1, "0", "0", "0", "0", "0.249973959147123", 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0,
     0x1.fff258db1bb81p-3},
    {2, "9.75002604085288", "0", "19.5000520817058", "10", "-1.98669330795061",
     0x1.3800369c93912p+3, 0x0p+0, 0x1.3800369c93912p+4, 0x1.4p+3, -0x1.fc97eec0d476bp+0},
    {3, "11.9866933079506", "0", "14.2233605750483", "10", "-1.74108137593596",
     0x1.7f92fdd81a8edp+3, 0x0p+0, 0x1.c725c513a18c8p+3, 0x1.4p+3, -0x1.bdb7825151d32p+0},
    {10, "10.2499739591471", "0", "10.0001562255875", "10", "0", 0x1.47ffc9636c6eep+3, 0x0p+0,
     0x1.400147a0f93f2p+3, 0x1.4p+3, 0x0p+0},
    {11, "10", "0", "9.75002604085288", "9.75002604085288", "0.312442632818532", 0x1.4p+3, 0x0p+0,
     0x1.3800369c93912p+3, 0x1.3800369c93912p+3, 0x1.3ff0f62753b11p-2},
    {45, "1.2307119372087", "0", "1.0901218672878", "1.0901218672878", "8.9018312570856",
     0x1.3b0ff0011bb18p+0, 0x0p+0, 0x1.17123a08a7d28p+0, 0x1.17123a08a7d28p+0,
     0x1.1cdbcd39762f0p+3},
    {46, "1.0981687429144", "1.0981687429144", "0.998570610907523", "0.998570610907523",
     "9.02283001498258", 0x1.192196344e880p+0, 0x1.192196344e880p+0, 0x1.ff44a5a930690p-1,
     0x1.ff44a5a930690p-1, 0x1.20bb0602f6f4dp+3},
    {64, "4.43748013800871E-6", "7.07301416424177", "0.208813930362811", "0.208813930362811",
     "9.99712413847623", 0x1.29cb540ap-18, 0x1.c4ac4399e40b4p+2, 0x1.aba6a34edc265p-3,
     0x1.aba6a34edc265p-3, 0x1.3fe870e199d7bp+3},
    {85, "1.17074163810581", "16.2166965324813", "1.75703361468587", "1.75703361468587",
     "8.72608842293521", 0x1.2bb5b957badb0p+0, 0x1.037796c8829e2p+4, 0x1.c1ccf4790c682p+0,
     0x1.c1ccf4790c682p+0, 0x1.173c1dc9d059ap+3},
    {86, "1.27391157706479", "0", "1.37708151602378", "1.37708151602378", "8.55243065746576",
     0x1.461f11b17d330p+0, 0x0p+0, 0x1.60886a0b3f8b0p+0, 0x1.60886a0b3f8b0p+0,
     0x1.11ad830ee3f17p+3},
    {100, "3.20764664790594", "0", "3.36133519201289", "3.36133519201289", "6.63603898316085",
     0x1.9a942a54f0a56p+1, 0x0p+0, 0x1.ae403b484b6c0p+1, 0x1.ae403b484b6c0p+1,
     0x1.a8b4dcd9ea0b9p+2},
};

// All rows look at one shared run, made once before the first of them. The tests must only read
// state_ and host_, or the result of a row would depend on which rows ran before it.
class FirstDefaultRun : public testing::TestWithParam<ExampleRow> {
protected:
    static void SetUpTestSuite() {
        state_ = StartedState();
        host_ = new RecordingHost;
        // The same object is passed twice: as the host the run calls, and as the receiver of the
        // step records that fill Steps.
        RunRegulator(state_, *host_, host_);
    }
    static void TearDownTestSuite() { delete host_; }
    static SimulationState state_;
    static RecordingHost* host_;
};
SimulationState FirstDefaultRun::state_;
RecordingHost* FirstDefaultRun::host_ = nullptr;

TEST_P(FirstDefaultRun, StepMatchesWorkedExample) {
    const ExampleRow& row = GetParam();
    // An assertion that stops the test, because the next line indexes Steps without a check of its
    // own.
    ASSERT_EQ(host_->Steps.size(), 100u);
    const StepRecord& r = host_->Steps[row.Step - 1];
    EXPECT_EQ(r.Step, row.Step);
    EXPECT_EQ(PointText(r.Error), row.Error);
    EXPECT_EQ(PointText(r.ErrorSum), row.ErrorSum);
    EXPECT_EQ(PointText(r.UnboundedOutput), row.Unbounded);
    EXPECT_EQ(PointText(r.RegulatorOutput), row.Bounded);
    EXPECT_EQ(PointText(r.ProcessOutput), row.Output);
    // Comparing bits tells neighbouring doubles and the two zeros apart, which comparing 15-digit
    // texts or using == on the values would not.
    EXPECT_EQ(Bits(r.Error), Bits(row.ErrorBits));
    EXPECT_EQ(Bits(r.ErrorSum), Bits(row.ErrorSumBits));
    EXPECT_EQ(Bits(r.UnboundedOutput), Bits(row.UnboundedBits));
    EXPECT_EQ(Bits(r.RegulatorOutput), Bits(row.BoundedBits));
    EXPECT_EQ(Bits(r.ProcessOutput), Bits(row.OutputBits));

    const int k = row.Step - 1;
    EXPECT_EQ(Bits(state_.ErrorTrace[k]), Bits(row.ErrorBits));
    // The trace keeps u after the bound, not before it: at step 2 it holds 10, not 19.5.
    EXPECT_EQ(Bits(state_.PidTrace[k]), Bits(row.BoundedBits));
    EXPECT_EQ(Bits(state_.OutputTrace[k]), Bits(row.OutputBits));
    // The displays show the stored values with the comma of the default texts.
    EXPECT_EQ(host_->ErrorTexts[k], FormatNumber(row.ErrorBits, U','));
    EXPECT_EQ(host_->OutputTexts[k], FormatNumber(row.OutputBits, U','));
}

INSTANTIATE_TEST_SUITE_P(ListedSteps, FirstDefaultRun, testing::ValuesIn(kFirstDefaultRun),
                         [](const auto& info) { return "Step" + std::to_string(info.param.Step); });

TEST(DefaultRun, BandAndBoundAreActiveWhereExpected) {
    SimulationState state = StartedState();
    RecordingHost host;
    RunRegulator(state, host, &host);
    for (const StepRecord& r : host.Steps) {
        const bool inBand = r.Step == 1 || (r.Step >= 46 && r.Step <= 85);
        // Outside the band the sum is emptied, so a nonzero sum means inside. Step 1 is inside
        // too, but its error of 0 leaves the sum at 0, hence the second condition.
        EXPECT_EQ(r.ErrorSum != 0.0 || r.Error == 0.0, inBand) << "step " << r.Step;
        // Step 10 is the narrow one: its u is 10.0001562255875, only just above the bound of 10.
        const bool bounded = r.Step >= 2 && r.Step <= 10;
        EXPECT_EQ(r.RegulatorOutput != r.UnboundedOutput, bounded) << "step " << r.Step;
    }
    // The last output stays in the state, where the next run takes its first error from.
    EXPECT_EQ(state.ProcessOutput, state.OutputTrace[99]);
    EXPECT_EQ(host.ErrorTexts.back(), "3,20764664790594");
    EXPECT_EQ(host.OutputTexts.back(), "6,63603898316085");
}

TEST(DefaultRun, SecondRunStartsFromTheLastOutputAndThenRepeatsTheFirst) {
    SimulationState state = StartedState();
    RecordingHost first;
    RunRegulator(state, first, &first);
    const SimulationState afterFirst = state;
    RecordingHost second;
    RunRegulator(state, second, &second);

    ASSERT_EQ(second.Steps.size(), 100u);
    // The first run ended at 6.63603898316085, so this error is 10 minus that. It lies outside the
    // band and the previous error starts again at 0, so u is twice the error, 6.7279220336783, and
    // stays below the bound.
    EXPECT_EQ(PointText(second.Steps[0].Error), "3.36396101683915");
    EXPECT_EQ(Bits(second.Steps[0].Error), Bits(0x1.ae96464c2be8ep+1));
    EXPECT_EQ(PointText(second.Steps[0].RegulatorOutput), "6.7279220336783");
    EXPECT_EQ(Bits(second.Steps[0].ProcessOutput), Bits(-0x1.6d55df7b17cfep+0));
    // Step 2 is cut to 10 in both runs, so both store the same output and get the same error in
    // step 3. There the derivative still sees different previous errors, but the bound hides it.
    // From step 4, index 3, error, previous error and sum all agree, and the rest has to repeat
    // bit for bit.
    for (int k = 3; k < 100; ++k) {
        EXPECT_EQ(Bits(state.ErrorTrace[k]), Bits(afterFirst.ErrorTrace[k])) << k;
        EXPECT_EQ(Bits(state.PidTrace[k]), Bits(afterFirst.PidTrace[k])) << k;
        EXPECT_EQ(Bits(state.OutputTrace[k]), Bits(afterFirst.OutputTrace[k])) << k;
    }
}

// The same run with every intermediate rounded to double, to show that the run's arithmetic
// really is extended: the two differ in some displayed digits.
struct DoubleOnlyStep {
    double Error;
    double Output;
};

std::vector<DoubleOnlyStep> DoubleOnlyDefaultRun() {
    // These repeat the default field texts as numbers; if the two drift apart, the comparison no
    // longer isolates the arithmetic.
    const double errorMax = 1.2, errorMin = -1.2, kp = 1, ki = 0.3, kd = 0.1, setpoint = 10,
                 bound = 10, timeStep = 0.1;
    double output = 10, errorSum = 0, prevError = 0;
    std::vector<DoubleOnlyStep> steps;
    for (int i = 1; i <= 100; ++i) {
        const double e = setpoint - output;
        // An error equal to either limit counts as outside and empties the sum.
        errorSum = (e <= errorMin || e >= errorMax) ? 0 : errorSum + e;
        // Volatile makes the compiler store each intermediate as a double, so no wider register
        // can carry extra bits into the next operation.
        volatile double p = kp * e;
        volatile double integral = (ki * errorSum) * timeStep;
        volatile double difference = e - prevError;
        volatile double derivative = (difference * kd) / timeStep;
        double u = (p + integral) + derivative;
        u = u < -bound ? -bound : u;
        u = u > bound ? bound : u;
        volatile double argument = (i - u) / 40;
        output = 10 * std::sin(static_cast<double>(argument));
        prevError = e;
        steps.push_back({e, output});
    }
    return steps;
}

TEST(DefaultRun, ArithmeticIsExtendedNotDouble) {
    SimulationState state = StartedState();
    RecordingHost host;
    RunRegulator(state, host, &host);
    const std::vector<DoubleOnlyStep> doubleOnly = DoubleOnlyDefaultRun();
    int differing = 0;
    for (int k = 0; k < 100; ++k) {
        // Each comparison adds 0 or 1, so the total counts differing texts among the 200 shown,
        // 100 errors and 100 outputs.
        differing += FormatNumber(doubleOnly[k].Error, U',') != host.ErrorTexts[k];
        differing += FormatNumber(doubleOnly[k].Output, U',') != host.OutputTexts[k];
    }
    EXPECT_EQ(differing, 10);
    // Step 64's error is small, so it already differs at its 10th significant digit.
    const std::string extended = host.ErrorTexts[63];
    const std::string doubled = FormatNumber(doubleOnly[63].Error, U',');
    // The text reads like 4,43748013800871E-6: ten characters are the comma and nine digits, and
    // the eleventh character is the tenth digit.
    EXPECT_EQ(extended.substr(0, 10), doubled.substr(0, 10));
    EXPECT_NE(extended.substr(0, 11), doubled.substr(0, 11));
}

TEST(RegulatorRun, OneStepCallsTheHostInItsOrder) {
    SimulationState state = StartedState();
    state.StepCount = 1;
    RecordingHost host;
    RunRegulator(state, host);
    // Clearing and the previous signal come before the fields are read, so a bad text stops a run
    // whose display has already changed; RunStoppedInReading counts on that. Within the step the
    // error's text and curve and the output's text come before the wait, the curves of u and the
    // output after it.
    const std::vector<std::string> expected = {
        "ClearSeries 0", "ClearSeries 1", "ClearSeries 2", "ClearSeries 3", "ShowTrace 0",
        "ReadField 0",   "ReadField 1",   "ReadField 2",   "ReadField 3",   "ReadField 4",
        "ReadField 5",   "ReadField 6",   "ShowError",     "ShowTrace 2",   "ShowOutput",
        "Delay 1",       "ShowTrace 1",   "ShowTrace 3",   "ShowTrace 1"};
    EXPECT_EQ(host.Calls, expected);
}

// Records each buffer a run shows, as it stands at that call.
class TraceRecordingHost : public RecordingHost {
public:
    // The buffer is a copy because the span only views the run's storage, which later steps go on
    // writing.
    struct ShownTrace {
        SeriesIndex Series;
        TraceBuffer Buffer;
    };
    std::vector<ShownTrace> Shown;

    void ShowTrace(SeriesIndex series, std::span<const double> buffer) override {
        // The base class still has to record the call, so that Calls stays complete for this host
        // too.
        RecordingHost::ShowTrace(series, buffer);
        // The window's run shows its whole buffers of 100.
        EXPECT_EQ(buffer.size(), std::size_t{kTraceCapacity});
        TraceBuffer copy{};
        std::copy(buffer.begin(), buffer.end(), copy.begin());
        Shown.push_back({series, copy});
    }
};

// Series 0 gets the previous signal once; at step k series 2 gets the errors up to k, then,
// after the wait, series 1 and 3 get u and the output up to k; at the end series 1 once more.
TEST(RegulatorRun, EveryShowTraceCarriesItsBufferAsItStandsThen) {
    SimulationState state = StartedState();
    // What a previous run left, distinct from anything this run stores.
    state.PidTrace.fill(-7.0);
    state.ErrorTrace.fill(-8.0);
    state.OutputTrace.fill(-9.0);
    const SimulationState before = state;
    TraceRecordingHost host;
    RunRegulator(state, host);

    std::vector<TraceRecordingHost::ShownTrace> expected = {
        {SeriesIndex::PreviousPid, before.PidTrace}};
    // A run writes each slot once, so the finished traces and the ones from before are enough to
    // rebuild any moment. At k = 0 the error buffer is the new first error followed by 99 times
    // -8. With the opening and closing calls this makes 1 + 3 * 100 + 1 = 302 entries.
    for (int k = 0; k < kTraceCapacity; ++k) {
        expected.push_back(
            {SeriesIndex::Error, GrownTrace(state.ErrorTrace, before.ErrorTrace, k)});
        expected.push_back({SeriesIndex::Pid, GrownTrace(state.PidTrace, before.PidTrace, k)});
        expected.push_back(
            {SeriesIndex::Output, GrownTrace(state.OutputTrace, before.OutputTrace, k)});
    }
    expected.push_back({SeriesIndex::Pid, state.PidTrace});

    ASSERT_EQ(host.Shown.size(), expected.size());
    for (std::size_t call = 0; call < expected.size(); ++call) {
        EXPECT_EQ(host.Shown[call].Series, expected[call].Series) << "call " << call;
        EXPECT_TRUE(SameBits(host.Shown[call].Buffer, expected[call].Buffer)) << "call " << call;
    }
}

// Texts replaces only the named fields; the others keep the host's defaults. CallsBeforeError
// lists the reads up to and including the one that fails.
struct FieldCase {
    const char* Name;
    std::map<RegulatorField, std::string> Texts;
    const char* Message;
    std::vector<std::string> CallsBeforeError;
};

class RunStoppedInReading : public testing::TestWithParam<FieldCase> {};

TEST_P(RunStoppedInReading, ReportsFirstBadFieldAndLeavesStateAlone) {
    SimulationState state = StartedState();
    // A mark in the trace, so that a run that cleared or rewrote it before reading its fields
    // would fail the comparison of states below.
    state.PidTrace[7] = 3.5;
    const SimulationState before = state;
    RecordingHost host;
    for (const auto& [field, text] : GetParam().Texts) {
        host.Fields[field] = text;
    }
    try {
        RunRegulator(state, host);
        // FAIL records the failure and returns from the test, so the checks after the catch run
        // only when the exception came.
        FAIL() << "the run did not stop";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), GetParam().Message);
    }
    std::vector<std::string> expected = {"ClearSeries 0", "ClearSeries 1", "ClearSeries 2",
                                         "ClearSeries 3", "ShowTrace 0"};
    expected.insert(expected.end(), GetParam().CallsBeforeError.begin(),
                    GetParam().CallsBeforeError.end());
    EXPECT_EQ(host.Calls, expected);
    EXPECT_TRUE(SameState(state, before));
}

using F = RegulatorField;
// Where two fields are bad, the one read first has to be reported. The overflow rows show that
// each text becomes a double as it is read: 1E309 is a well-formed number but lies beyond the
// largest double, about 1.8E308, and the overflow in Ki stops the run before the later text abc is
// looked at. In these texts the decimal sign is the comma, which is why 1.5 is refused.
INSTANTIATE_TEST_SUITE_P(
    Fields, RunStoppedInReading,
    testing::Values(FieldCase{"ErrorMaxBeforeKp",
                              {{F::ErrorMax, "x"}, {F::Kp, "y"}},
                              "'x' is not a valid floating point value",
                              {"ReadField 0"}},
                    FieldCase{"KpBeforeKi",
                              {{F::Kp, "1.5"}, {F::Ki, ""}},
                              "'1.5' is not a valid floating point value",
                              {"ReadField 0", "ReadField 1", "ReadField 2"}},
                    FieldCase{"OutputBoundLast",
                              {{F::OutputBound, " 10,0 x"}},
                              "' 10,0 x' is not a valid floating point value",
                              {"ReadField 0", "ReadField 1", "ReadField 2", "ReadField 3",
                               "ReadField 4", "ReadField 5", "ReadField 6"}},
                    FieldCase{"BeyondDoubleRangeOverflows",
                              {{F::Kd, "1E309"}},
                              "Floating point overflow",
                              {"ReadField 0", "ReadField 1", "ReadField 2", "ReadField 3",
                               "ReadField 4"}},
                    FieldCase{"OverflowBeforeLaterBadText",
                              {{F::Ki, "-1E999"}, {F::Setpoint, "abc"}},
                              "Floating point overflow",
                              {"ReadField 0", "ReadField 1", "ReadField 2", "ReadField 3"}}),
    [](const auto& info) { return info.param.Name; });

TEST(RegulatorRun, OverflowOfUInsideAStepStopsBeforeTheOutput) {
    SimulationState state = StartedState();
    state.ProcessOutput = 0.0;
    state.PidTrace[0] = 7.0;
    state.OutputTrace[0] = 8.0;
    RecordingHost host;
    // The error is 10 - 0 = 10, so the proportional term is 1E309, more than a double can hold.
    host.Fields[F::Kp] = "1E308";
    EXPECT_THROW(RunRegulator(state, host), EOverflow);
    EXPECT_EQ(state.ErrorTrace[0], 10.0);
    EXPECT_EQ(host.ErrorTexts, std::vector<std::string>{"10"});
    // The values 7, 8 and 0 set above must survive: the error of the step is already stored and
    // shown, while u, the output and the process state are not touched.
    EXPECT_EQ(state.PidTrace[0], 7.0);
    EXPECT_EQ(state.OutputTrace[0], 8.0);
    EXPECT_EQ(state.ProcessOutput, 0.0);
    EXPECT_TRUE(host.OutputTexts.empty());
    // The last two calls show where the run stopped: after the error's display, before ShowOutput
    // and the wait.
    const std::vector<std::string> tail(host.Calls.end() - 2, host.Calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"ShowError", "ShowTrace 2"}));
}

TEST(RegulatorRun, OverflowOfTheErrorSumStopsInTheSecondStep) {
    SimulationState state = StartedState();
    state.ProcessOutput = 0.0;
    RecordingHost host;
    host.Fields[F::Setpoint] = "1E308";
    // The limit lies above the setpoint so that an error of 1E308 counts as inside the band and is
    // added. The first sum is 1E308; the second would be about 2E308, beyond the largest double.
    host.Fields[F::ErrorMax] = "1,7E308";
    host.Fields[F::ErrorMin] = "-1";
    // With Ki and Kd at 0, u is the proportional term alone. The default Kd would add another
    // 1E308 in the first step and overflow u before the sum had its turn.
    host.Fields[F::Ki] = "0";
    host.Fields[F::Kd] = "0";
    EXPECT_THROW(RunRegulator(state, host, &host), EOverflow);
    ASSERT_EQ(host.Steps.size(), 1u);
    EXPECT_EQ(host.Steps[0].ErrorSum, 1E308);
    // Two errors but one output: the second step stores and shows its error before the sum
    // overflows.
    EXPECT_EQ(host.ErrorTexts.size(), 2u);
    EXPECT_EQ(host.OutputTexts.size(), 1u);
    EXPECT_EQ(state.ErrorTrace[1], 1E308 - state.OutputTrace[0]);
}

TEST(RegulatorRun, ErrorOnABandEdgeEmptiesTheSum) {
    // From an output of 0 the first error equals the setpoint.
    struct Case {
        const char* ErrorMax;
        const char* ErrorMin;
        const char* Setpoint;
        double ExpectedSum;
    };
    // The cases come in pairs. With an upper limit of 1,5 the error 1.5 is on the edge and the sum
    // is 0; with 1,6 the same error is inside and the sum is 1.5. The second pair does the same at
    // the lower limit.
    for (const Case& c : {Case{"1,5", "-1,2", "1,5", 0.0}, Case{"1,6", "-1,2", "1,5", 1.5},
                          Case{"1,2", "-1,5", "-1,5", 0.0}, Case{"1,2", "-1,6", "-1,5", -1.5}}) {
        SimulationState state = StartedState();
        state.ProcessOutput = 0.0;
        state.StepCount = 1;
        RecordingHost host;
        host.Fields[F::ErrorMax] = c.ErrorMax;
        host.Fields[F::ErrorMin] = c.ErrorMin;
        host.Fields[F::Setpoint] = c.Setpoint;
        RunRegulator(state, host, &host);
        EXPECT_EQ(host.Steps.at(0).ErrorSum, c.ExpectedSum)
            << c.ErrorMax << " " << c.ErrorMin << " " << c.Setpoint;
    }
}

// The integral term as MPFR rounds it at 64 bits, in one of the two orders of its products.
double IntegralTerm(double ki, double errorSum, double timeStep, bool sumTimesStepFirst) {
    // At precision 64 each product below is rounded once to 64 bits, and the return rounds once
    // more to double. Both roundings are needed to reproduce a stored term of extended arithmetic.
    ExactValue term(64);
    if (sumTimesStepFirst) {
        mpfr_set_d(term.get(), errorSum, MPFR_RNDN);
        mpfr_mul_d(term.get(), term.get(), timeStep, MPFR_RNDN);
        mpfr_mul_d(term.get(), term.get(), ki, MPFR_RNDN);
    } else {
        mpfr_set_d(term.get(), ki, MPFR_RNDN);
        mpfr_mul_d(term.get(), term.get(), errorSum, MPFR_RNDN);
        mpfr_mul_d(term.get(), term.get(), timeStep, MPFR_RNDN);
    }
    return mpfr_get_d(term.get(), MPFR_RNDN);
}

struct IntegralCase {
    const char* Setpoint;
    const char* Ki;
    double Unbounded;
};

// With Kp and Kd 0 the first step's u is the integral term alone, and from an output of 10 its
// sum is the first error. Each row's two orders store neighbouring doubles; the rows cover a
// term that the other order would round down, one it would round up, and a negative one.
TEST(RegulatorRun, IntegralTermMultipliesKiBySumBeforeTheTimeStep) {
    // In the first row the error is 10.3 - 10 = 0.3, so the term is about 0.006687 * 0.3 * 0.1 =
    // 0.00020061. The order of the products decides only its last bit.
    for (const IntegralCase& c : {IntegralCase{"10,3", "0,006687", 0x1.a4b5ac74bd985p-13},
                                  IntegralCase{"10,7", "0,006311", 0x1.cf3abb3cd7764p-12},
                                  IntegralCase{"9,1", "0,020011", -0x1.d81e649a087f9p-10}}) {
        SimulationState state = StartedState();
        state.StepCount = 1;
        RecordingHost host;
        host.Fields[F::Kp] = "0";
        host.Fields[F::Kd] = "0";
        host.Fields[F::Setpoint] = c.Setpoint;
        host.Fields[F::Ki] = c.Ki;
        RunRegulator(state, host, &host);
        const StepRecord& step = host.Steps.at(0);
        // If the error fell outside the band, the sum and the term would be 0 and the row would
        // test nothing.
        ASSERT_EQ(step.ErrorSum, step.Error) << c.Setpoint << " lies inside the band";
        // The reference has to start from Ki rounded to a double, not from the decimal text, or
        // its products would differ for a reason other than their order.
        const double ki = ParseNumber(c.Ki, U',').RoundToDouble();
        const double expected = IntegralTerm(ki, step.ErrorSum, 0.1, false);
        // Guards the row itself: if both orders rounded to the same double, the comparisons below
        // would pass with either one.
        ASSERT_NE(Bits(expected), Bits(IntegralTerm(ki, step.ErrorSum, 0.1, true)))
            << "the row tells the two orders apart";
        EXPECT_EQ(Bits(step.UnboundedOutput), Bits(expected)) << c.Setpoint << " " << c.Ki;
        EXPECT_EQ(Bits(step.UnboundedOutput), Bits(c.Unbounded)) << c.Setpoint << " " << c.Ki;
    }
}

TEST(RegulatorRun, EmptyBandKeepsTheSumAtZero) {
    // The default lower limit is -1.2. With an upper limit of -1.2 or -5 each error is at or below
    // the lower limit or at or above the upper one, so none can be inside.
    for (const char* errorMax : {"-1,2", "-5"}) {
        SimulationState state = StartedState();
        RecordingHost host;
        host.Fields[F::ErrorMax] = errorMax;
        RunRegulator(state, host, &host);
        for (const StepRecord& r : host.Steps) {
            EXPECT_EQ(r.ErrorSum, 0.0) << "step " << r.Step;
        }
    }
}

TEST(RegulatorRun, BoundOfZeroAndNegativeBound) {
    struct Case {
        const char* Bound;
        double U;
    };
    // A bound of -5 gives -5 for any u when the low side is applied first, as in
    // DoubleOnlyDefaultRun: a u of 2 is below 5 and becomes 5, then 5 is above -5 and becomes -5.
    for (const Case& c : {Case{"0", 0.0}, Case{"-5", -5.0}}) {
        SimulationState state = StartedState();
        RecordingHost host;
        host.Fields[F::OutputBound] = c.Bound;
        RunRegulator(state, host, &host);
        for (const StepRecord& r : host.Steps) {
            ASSERT_EQ(r.RegulatorOutput, c.U) << "step " << r.Step;
            ASSERT_EQ(Bits(r.ProcessOutput), Bits(ProcessModel(r.Step, c.U)));
        }
        if (c.U == 0.0) {
            // With u held at 0 the first output is 10 * sin(1/40), the same as in the default run,
            // whose first u is 0 as well.
            EXPECT_EQ(FormatNumber(host.Steps[0].ProcessOutput, U','), "0,249973959147123");
        }
    }
}

TEST(ProcessModel, SineOfHugeArgumentsIsZero) {
    // The argument is (step - u) / 40, so 2^70 gives a magnitude above 2^64, beyond the limit of
    // 2^63 on either side.
    EXPECT_EQ(ProcessModel(1, 0x1p70), 0.0);
    EXPECT_EQ(ProcessModel(1, -0x1p70), 0.0);
    // 40 * 2^63 is the smallest |u| whose argument reaches the limit.
    EXPECT_EQ(ProcessModel(0, 40 * 0x1p63), 0.0);
    // The argument is 2^62 in magnitude, still below the limit, so the sine is really taken.
    EXPECT_NE(ProcessModel(0, 40 * 0x1p62), 0.0);
    // Here the zero is a true one: (10 - 10) / 40 is 0.
    EXPECT_EQ(ProcessModel(10, 10), 0.0);
}

// An argument written as HexText writes it.
ExtendedFloat ArgumentOf(const std::string& text) {
    const bool negative = text[0] == '-';
    const std::size_t point = text.find('.');
    const std::size_t power = text.find('p');
    const std::uint64_t fraction =
        std::stoull(text.substr(point + 1, power - point - 1), nullptr, 16);
    // The text has 16 hexadecimal digits, 64 bits, after the point, but an extended number has 63
    // bits below its leading one. The last bit is therefore 0 and is shifted out, and the leading
    // one is put back on top: a4e46363f5e76666 becomes d27231b1faf3b333. A text with fewer digits
    // would be scaled wrongly.
    const std::uint64_t significand = (std::uint64_t{1} << 63) | (fraction >> 1);
    const int exponent = std::stoi(text.substr(power + 1));
    // Two exact doubles: the top 53 bits of the significand and the 11 below them.
    const double high = std::ldexp(static_cast<double>(significand >> 11), exponent - 52);
    const double low = std::ldexp(static_cast<double>(significand & 0x7FF), exponent - 63);
    using X = ExtendedFloat;
    // The two parts do not overlap and span 64 bits together, so the extended sum is exact.
    const X magnitude = X(high) + X(low);
    return negative ? X(0.0) - magnitude : magnitude;
}

// Arguments at which the C library's sine, one unit off the nearest, stores another double
// (found by the slow suite with the sine taken from sinl alone).
class ProcessSineWhereTheLibraryIsOff : public testing::TestWithParam<const char*> {};

TEST_P(ProcessSineWhereTheLibraryIsOff, StoresTheNearestSinesOutput) {
    const ExtendedFloat argument = ArgumentOf(GetParam());
    // Writing the argument back must give the same text, or the test would check a neighbour of
    // the argument that was found.
    ASSERT_EQ(HexText(argument), GetParam());
    ExactValue exactArgument(argument);
    ExactValue nearestSine(64);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(ProcessOutputAt(argument)),
              std::bit_cast<std::uint64_t>(ExpectedProcessOutput(exactArgument, nearestSine)));
}

// The tests are named by index because a test name may hold only letters, digits and underscores,
// and these texts have points and signs.
INSTANTIATE_TEST_SUITE_P(Found, ProcessSineWhereTheLibraryIsOff,
                         testing::Values("0x1.a4e46363f5e76666p+1", "-0x1.9a7eec36850b3334p+1",
                                         "0x1.8e379da50f78999ap+1", "0x1.2cf8e43e7d843334p+3",
                                         "-0x1.fe1e1241ebba2c16p+12", "0x1.5bbc06088a235adep+22",
                                         "0x1.9953c7dbab5cf9dep+53", "-0x1.ac50aa201afe61a8p+61"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return "Argument" + std::to_string(info.index);
                         });

TEST(RegulatorRun, HugeBoundDrivesTheProcessToZero) {
    SimulationState state = StartedState();
    RecordingHost host;
    host.Fields[F::Kp] = "1E300";
    // The bound has to be raised too, or u would be cut to 10. In step 2 the error of about 9.75
    // makes u roughly 1E301, far beyond the sine's limit, so the output is 0 and the run still
    // goes through its 100 steps.
    host.Fields[F::OutputBound] = "1E308";
    RunRegulator(state, host, &host);
    EXPECT_EQ(host.Steps.size(), 100u);
    EXPECT_EQ(host.Steps[1].ProcessOutput, 0.0);
}

// A nested run changes nothing of the interrupted run but SimulationState: that run goes on
// with its own step number, parameters, error sum and previous error, exactly as a run whose
// state is replaced by the nested run's result during the same wait.
TEST(RegulatorRun, NestedRunChangesOnlyTheStateUnderTheInterruptedRun) {
    // Inside the error band, so that the interrupted run carries an error sum across the wait.
    constexpr int kNestingWait = 50;

    SimulationState state = StartedState();
    RecordingHost outer;
    RecordingHost nested;
    nested.Fields[F::Kp] = "2";
    SimulationState leftByNested;
    int waits = 0;
    // A step waits once, so the fiftieth wait falls inside step 50. The nested run works on the
    // same state but has its own host, whose wait starts no further run.
    outer.OnDelay = [&] {
        if (++waits == kNestingWait) {
            RunRegulator(state, nested, &nested);
            leftByNested = state;
        }
    };
    RunRegulator(state, outer, &outer);

    SimulationState replacedState = StartedState();
    RecordingHost replaced;
    // Both callbacks count with the same variable, so it has to return to 0 for the replacement to
    // fall in the same wait.
    waits = 0;
    replaced.OnDelay = [&] {
        if (++waits == kNestingWait) {
            // Only the state is exchanged here, with no run taking place. Anything else a nested
            // run disturbed would make the outer run differ from this one.
            replacedState = leftByNested;
        }
    };
    RunRegulator(replacedState, replaced, &replaced);

    SimulationState plainState = StartedState();
    RecordingHost plain;
    // An undisturbed run for comparison, to show that the nested run had an effect at all.
    RunRegulator(plainState, plain, &plain);

    ASSERT_EQ(nested.Steps.size(), 100u);
    ASSERT_EQ(outer.Steps.size(), 100u);
    ASSERT_EQ(replaced.Steps.size(), 100u);
    // The nested run ends with another error sum and error than the interrupted run had, and
    // its output changes the interrupted run's next step.
    const StepRecord& lastBeforeWait = outer.Steps[kNestingWait - 1];
    // These three keep the test from passing idly: had the nested run ended with the same sum and
    // error, a leak of them into the interrupted run would not be seen. Index kNestingWait is step
    // 51, the first whose error is taken from the output the nested run left.
    EXPECT_NE(Bits(nested.Steps.back().ErrorSum), Bits(lastBeforeWait.ErrorSum));
    EXPECT_NE(Bits(nested.Steps.back().Error), Bits(lastBeforeWait.Error));
    EXPECT_NE(Bits(outer.Steps[kNestingWait].Error), Bits(plain.Steps[kNestingWait].Error));

    for (std::size_t k = 0; k < outer.Steps.size(); ++k) {
        const StepRecord& got = outer.Steps[k];
        const StepRecord& want = replaced.Steps[k];
        EXPECT_EQ(got.Step, want.Step) << "step " << k + 1;
        EXPECT_EQ(Bits(got.Error), Bits(want.Error)) << "step " << k + 1;
        EXPECT_EQ(Bits(got.ErrorSum), Bits(want.ErrorSum)) << "step " << k + 1;
        EXPECT_EQ(Bits(got.UnboundedOutput), Bits(want.UnboundedOutput)) << "step " << k + 1;
        EXPECT_EQ(Bits(got.RegulatorOutput), Bits(want.RegulatorOutput)) << "step " << k + 1;
        EXPECT_EQ(Bits(got.ProcessOutput), Bits(want.ProcessOutput)) << "step " << k + 1;
    }
    // The traces and the last output must agree as well, not only the recorded steps.
    EXPECT_TRUE(SameState(state, replacedState));
}

} // namespace
