// SPDX-License-Identifier: MIT
#include "tests/tools/PidTraceProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Output = TraceProcess::Output;

// The tests below pick figures by position in this header, counted from 0: iae is 3, itae 5,
// rise_time 6, settling_time 10, final_error 14 and output_text 15, of 16 in all. A sweep puts its
// field texts in front, so with two swept fields rise_time moves to 8. A column added or moved
// here shifts those numbers throughout the tests.
const char* const kSummaryColumns =
    "run\tsteps\tstopped\tiae\tise\titae\trise_time\tpeak_time\tovershoot\tovershoot_pct\t"
    "settling_time\tsteady_state_error\tsaturated_steps\tband_steps\tfinal_error\toutput_text";

// Starts pid-trace with nothing but arguments and leaves the rest of the run's settings at their
// defaults. A test that needs a certain standard output, signal handling or terminal calls
// RunPidTrace itself.
TraceOutcome Trace(std::vector<std::string> args) {
    return RunPidTrace({std::move(args)});
}

// The load disturbance's columns come only where a run can have a disturbance, so that the
// summaries of every other run keep their bytes.
struct LoadColumnsCase {
    // Becomes the last part of the test's name, so it has to be unique in its table and made of
    // letters and digits.
    const char* Name;
    // Put behind the arguments that the test gives in each case, so a row lists only what sets it
    // apart.
    std::vector<std::string> Args;
    // The whole first line expected, swept field included; the test also takes from it how many
    // columns the lines below must have.
    std::string Header;
    // The last three columns of each line, when the header has them.
    std::vector<std::string> LoadFigures;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of LoadColumnsCase.
void PrintTo(const LoadColumnsCase& c, std::ostream* out) {
    *out << c.Name;
}

class PidTraceLoadColumns : public testing::TestWithParam<LoadColumnsCase> {};

// Runs one command with the row's arguments added, compares the header as a whole and then gathers
// the three load figures of each line below it. The two rows with a disturbance of zero expect the
// very header of the row without one, so it is the value that counts and not whether the field was
// given.
TEST_P(PidTraceLoadColumns, ShownWhereThereIsADisturbance) {
    const LoadColumnsCase& c = GetParam();
    // DisturbanceStep=40 is given in each row, also where no disturbance is: a step without a load
    // must not bring the columns out. The comma as separator is why the fractions here and in the
    // rows are written like 0,5.
    std::vector<std::string> args{
        "--separator", ",",          "--summary",        "Process=lag1",       "Kp=2",
        "Ki=4",        "Setpoint=1", "TimeConstant=0,5", "DisturbanceStep=40", "--settle-abs",
        "0,02"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TraceOutcome r = Trace(args);
    EXPECT_EQ(r.Status, 0) << r.Err;
    const std::vector<std::string> lines = SplitLines(r.Out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.Header);
    // Taken from the header instead of being fixed, as it differs by row: 16 without a load, 19
    // with one, and 20 when the disturbance is swept as well.
    const std::size_t columns = Columns(lines[0]).size();
    std::vector<std::string> figures;
    for (std::size_t l = 1; l < lines.size(); ++l) {
        const std::vector<std::string> line = Columns(lines[l]);
        // Has to stop the test on a mismatch, because the code below counts back from the last
        // column and would read outside a line that is too short.
        ASSERT_EQ(line.size(), columns) << lines[l];
        // Without load columns the last three are band_steps, final_error and output_text.
        // Gathering those would leave figures to compare with an empty list.
        if (!c.LoadFigures.empty()) {
            figures.push_back(line[columns - 3] + ' ' + line[columns - 2] + ' ' +
                              line[columns - 1]);
        }
    }
    // Comparing the whole lists checks the number of lines too: the swept row must give two, one
    // for the point at 0 and one for the point at -0,5.
    EXPECT_EQ(figures, c.LoadFigures);
}

const std::string kLoadColumns = "\tload_peak\tload_peak_time\tload_return_time";

// The swept row covers the points 0 and -0,5. Its second line has to show the same three figures
// as the row that sets -0,5 directly, so sweeping a disturbance and typing it lead to the same
// run.
INSTANTIATE_TEST_SUITE_P(
    Cases, PidTraceLoadColumns,
    testing::Values(LoadColumnsCase{"NotGiven", {}, kSummaryColumns, {}},
                    LoadColumnsCase{"GivenAsZero", {"Disturbance=0"}, kSummaryColumns, {}},
                    LoadColumnsCase{
                        "GivenAsAnotherZero", {"Disturbance=-0,0"}, kSummaryColumns, {}},
                    LoadColumnsCase{"Given",
                                    {"Disturbance=-0,5"},
                                    kSummaryColumns + kLoadColumns,
                                    {"0.12355611345104056 0.3 1.6"}},
                    // A sweep through 0 keeps one header: NA where the point has no disturbance.
                    LoadColumnsCase{"Swept",
                                    {"--sweep", "Disturbance=0:-0,5:2"},
                                    "Disturbance\t" + std::string(kSummaryColumns) + kLoadColumns,
                                    {"NA NA NA", "0.12355611345104056 0.3 1.6"}}),
    [](const testing::TestParamInfo<LoadColumnsCase>& info) { return info.param.Name; });

// The README's load of -3 on lag1: its figures as the README quotes them.
TEST(PidTraceSummary, TheReadmesLoadGivesItsQuotedFigures) {
    // The figures hold for exactly these arguments. Whoever changes one of them, or the README's
    // example, has to change the other and the quoted figures with it.
    const TraceOutcome r =
        Trace({"--separator", ",", "--summary", "--settle-abs", "0,25", "ErrorMax=1E9",
               "ErrorMin=-1E9", "InitialOutput=0", "Setpoint=5", "Kp=1", "Ki=1", "Kd=0,1",
               "Process=lag1", "Disturbance=-3", "DisturbanceStep=50"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    const std::vector<std::string> lines = SplitLines(r.Out);
    ASSERT_EQ(lines.size(), 2u);
    const std::vector<std::string> figures = Columns(lines[1]);
    // 16 summary columns and 3 for the load make 19, which puts the load figures at 16, 17 and 18.
    ASSERT_EQ(figures.size(), 19u);
    EXPECT_EQ(figures[16] + ' ' + figures[17] + ' ' + figures[18], "1.0967192605322111 1 3.9");
}

// The noise of a run depends on its seed, point and press alone: the same bytes with any number
// of jobs and from shards put together, for step lines (with their noise column) and summaries.
TEST(PidTraceNoise, TheSameBytesOnEveryJobCountAndShard) {
    // A sweep prints summaries; the step lines of one point are those of its two runs.
    for (const bool sweep : {false, true}) {
        // Both passes share the seed and the two runs; the second pass only adds the sweep. With a
        // fixed seed any difference between two outputs comes from how the work was divided.
        std::vector<std::string> base{"--separator",  ",",         "--runs",     "2",
                                      "Process=lag1", "Noise=0,3", "NoiseSeed=5"};
        if (sweep) {
            // Seven values of Kp with two runs each give 14 summary lines, 15 with the header.
            // Without the sweep two runs of 100 steps give 200 step lines, 201 with the header.
            base.insert(base.end(), {"--sweep", "Kp=0:2:7"});
        }
        // Adds arguments to a copy of the base and returns what was printed. The status is checked
        // with EXPECT because the ASSERT macros return without a value and cannot be used in a
        // function that returns a string.
        const auto with = [&](std::vector<std::string> more) {
            std::vector<std::string> args = base;
            args.insert(args.end(), more.begin(), more.end());
            const TraceOutcome r = Trace(args);
            EXPECT_EQ(r.Status, 0) << r.Err;
            return r.Out;
        };
        // The output of a single job is the yardstick for the other job count and for the shards.
        const std::string whole = with({"--jobs", "1"});
        const std::vector<std::string> lines = SplitLines(whole);
        ASSERT_EQ(lines.size(), sweep ? 15u : 201u);
        if (!sweep) {
            EXPECT_EQ(lines[0], "run\tstep\terror\terror_sum\tu_unbounded\tu\toutput\t"
                                "error_text\toutput_text\tnoise");
            EXPECT_NE(Columns(lines[1]).back(), Columns(lines[101]).back())
                << "each press draws its own noise";
        }
        // Six jobs may finish their work in another order than one; the bytes must not show it.
        EXPECT_EQ(with({"--jobs", "6"}), whole);
        // Equality with the whole output also means that the header appears once, so the later
        // shards have to leave it out. In the pass without a sweep there is a single point to
        // share among three shards, and the joined output must hold it exactly once.
        EXPECT_EQ(with({"--shard", "1/3"}) + with({"--shard", "2/3"}) + with({"--shard", "3/3"}),
                  whole);
    }
}

// Pins the figures of the default fields, with only the separator, the summary and the number of
// runs given. The second run goes on from where the first one ended, so a change in the first
// run's end moves both lines.
TEST(PidTraceSummary, DefaultRunsGiveTheirKnownFigures) {
    const TraceOutcome r = Trace({"--separator", ",", "--summary", "--runs", "2"});
    EXPECT_EQ(r.Status, 0);
    const std::vector<std::string> lines = SplitLines(r.Out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], kSummaryColumns);
    const std::vector<std::string> first = Columns(lines[1]);
    // The fixed positions below are read only after this check, which ends the test when a column
    // is missing.
    ASSERT_EQ(first.size(), 16u);
    // 100 steps, not stopped; bounded in steps 2 to 10, accumulating in 1 and 46 to 85.
    EXPECT_EQ(first[0] + first[1] + first[2], "11000");
    // The first run starts on the setpoint: a step of 0, so no rise, percentage or settling.
    EXPECT_EQ(first[6], "NA");
    // A percentage of a step of 0 would be a division by zero, so overshoot_pct is NA here. The
    // second run below has a real step and shows 0 in the same column.
    EXPECT_EQ(first[9], "NA");
    EXPECT_EQ(first[10], "NA");
    EXPECT_EQ(first[12], "9");
    // Steps 46 to 85 are 40 steps, and step 1 makes 41.
    EXPECT_EQ(first[13], "41");
    // The final error and the output text of the next check add up to 10, the run's setpoint. The
    // error is a stored double printed with a point, while the output text carries the chosen
    // separator.
    EXPECT_EQ(first[14], "3.3639610168391476");
    EXPECT_EQ(first[15], "6,63603898316085");
    // The second starts from 6.636...: it covers 10 % of the step at step 2 and 90 % at 21, and
    // never goes beyond the setpoint (see the README's worked example).
    const std::vector<std::string> second = Columns(lines[2]);
    // The second run's step is 10 - 6.636 = 3.364, and the settling band of 0.067 is 2 % of that.
    // The output ends 3.36 from the setpoint, far outside the band, which gives NA for
    // settling_time.
    ASSERT_EQ(second.size(), 16u);
    EXPECT_EQ(second[0], "2");
    EXPECT_EQ(second[6], "1.9") << "19 steps of 0.1 s, printed as that decimal";
    // Without an overshoot there is no peak and so no time for it, yet the overshoot itself and
    // its percentage are known: NA, 0 and 0.
    EXPECT_EQ(second[7] + ' ' + second[8] + ' ' + second[9], "NA 0 0");
    EXPECT_EQ(second[10], "NA") << "3.36 away at the end, outside the band of 0.067";
}

// The run's length: the exercise's 100 by default, byte for byte; a longer run's figures are
// over all of its steps, and a sweep of it gives each line the run of its own length.
TEST(PidTraceSteps, OfTheExerciseAreTheRunWithoutThem) {
    // Covers step lines, summaries and a sweep. The first row spells out its type because the
    // list's element type is deduced from it; the bare braces after it give nothing to deduce
    // from.
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{}, {"--summary", "--runs", "3"}, {"--sweep", "Kp=0:1:3"}}) {
        std::vector<std::string> plain{"--separator", ","};
        plain.insert(plain.end(), mode.begin(), mode.end());
        std::vector<std::string> hundred = plain;
        hundred.push_back("Steps=100");
        const TraceOutcome a = Trace(plain);
        const TraceOutcome b = Trace(hundred);
        // Checked besides the equal outputs, since two runs that failed in the same way would
        // print the same bytes too.
        EXPECT_EQ(a.Status, 0);
        EXPECT_EQ(a.Out, b.Out);
    }
}

TEST(PidTraceSteps, ALongRunPrintsEachOfItsStepsAndSweepsByLength) {
    // The same loop is run twice, for its step lines and for its summary, so that the two can be
    // compared. None of the values has a fraction, so the list reads the same under any decimal
    // separator.
    const std::vector<std::string> loop{"Steps=1234",     "Process=lag1", "Kp=1",
                                        "Ki=1",           "Kd=0",         "ErrorMax=1e9",
                                        "ErrorMin=-1e9",  "Setpoint=1",   "OutputBound=100",
                                        "InitialOutput=0"};
    const TraceOutcome run = Trace(loop);
    EXPECT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> lines = SplitLines(run.Out);
    // The header and 1234 steps. The next check reads column 1 of the last line, which is the
    // step's number.
    ASSERT_EQ(lines.size(), 1235u);
    EXPECT_EQ(Columns(lines.back())[1], "1234");
    std::vector<std::string> summaryArguments{"--summary"};
    summaryArguments.insert(summaryArguments.end(), loop.begin(), loop.end());
    const TraceOutcome summary = Trace(summaryArguments);
    const std::vector<std::string> figures = Columns(SplitLines(summary.Out).at(1));
    EXPECT_EQ(figures[1], "1234");
    // The PI loop of a first-order lag settles on its setpoint without an offset.
    EXPECT_EQ(figures[10].substr(0, 1) == "N", false) << "settling_time " << figures[10];
    // Its output has come to rest: the last step's error is the final one.
    EXPECT_EQ(figures[14], Columns(lines.back())[2]);

    // The range gives lengths of 50, 100 and 150 steps.
    const TraceOutcome sweep =
        Trace({"--separator", ",", "--sweep", "Steps=50:150:3", "--summary"});
    const std::vector<std::string> swept = SplitLines(sweep.Out);
    ASSERT_EQ(swept.size(), 4u);
    for (std::size_t line = 1; line <= 3; ++line) {
        const std::vector<std::string> columns = Columns(swept[line]);
        // The swept text stands in front, which moves steps from position 1 to 2. The line for 50
        // has to report 50 steps and not the default 100.
        EXPECT_EQ(columns[0], columns[2]) << "the swept length is the run's steps";
    }
}

// A long run's lines leave in blocks, never held all at once: each run's whole, after the one
// before.
TEST(PidTraceSteps, ALongRunsLinesLeaveInOrder) {
    // The output of one run serves as the expected beginning of the output of two.
    const TraceOutcome once = Trace({"--separator", ",", "Steps=3000"});
    const TraceOutcome twice = Trace({"--separator", ",", "Steps=3000", "--runs", "2"});
    const std::vector<std::string> runLines = SplitLines(twice.Out);
    ASSERT_EQ(runLines.size(), 1u + 2u * 3000u);
    // The header and the first run's 3000 lines must stand unbroken at the front. A block of the
    // second run written too early would fall inside this stretch.
    EXPECT_EQ(twice.Out.substr(0, once.Out.size()), once.Out);
    EXPECT_EQ(Columns(runLines[3001])[0] + ' ' + Columns(runLines[3001])[1], "2 1");
}

// A time is a whole number of steps, printed as the decimal number of tenths of a second
// (5.6, never 5.6000000000000005), over a grid whose runs rise, overshoot and settle.
TEST(PidTraceSummary, TimesAreTenthsOfASecond) {
    // Eleven values of Kp, 0,5 apart, and eleven of Ki, 3 apart, give 121 points and as many
    // lines, as each point has one run here.
    const TraceOutcome r =
        Trace({"--separator", ",", "Setpoint=5", "InitialOutput=0", "ErrorMax=1E9", "ErrorMin=-1E9",
               "OutputBound=1000", "Kd=0", "--settle", "0,1", "--tail", "3", "--sweep",
               "Kp=-6:-1:11", "--sweep", "Ki=-30:0:11"});
    EXPECT_EQ(r.Status, 0);
    const std::vector<std::string> lines = SplitLines(r.Out);
    ASSERT_EQ(lines.size(), 1u + 11 * 11);
    int times = 0;
    for (std::size_t line = 1; line < lines.size(); ++line) {
        const std::vector<std::string> c = Columns(lines[line]);
        ASSERT_EQ(c.size(), 18u);
        // rise_time, peak_time and settling_time after the two swept texts.
        for (const std::size_t column : {8u, 9u, 12u}) {
            // A run that does not rise, peak or settle has no time to check, and std::stod would
            // throw on the text NA.
            if (c[column] == "NA") {
                continue;
            }
            // Rebuilds the text a time should have and compares it with the one printed. From 5.6
            // come 56 steps, then 5, a point and 6; from 5 come 50 steps and the text 5 without a
            // fraction. A printed 5.6000000000000005 also rounds to 56 steps, and then differs
            // from the rebuilt 5.6.
            const double tenths = std::stod(c[column]) * 10.0;
            const long steps = std::lround(tenths);
            std::string decimal = std::to_string(steps / 10);
            if (steps % 10 != 0) {
                decimal += '.';
                decimal += static_cast<char>('0' + steps % 10);
            }
            EXPECT_EQ(c[column], decimal) << lines[line];
            ++times;
        }
    }
    // The comparison above is skipped for each NA, so a grid of runs without times would pass
    // without checking one. This count rules that out.
    EXPECT_GT(times, 100) << "the grid's runs have times to print";
}

// --numbers regional writes every stored double and metric with the decimal separator, so that
// a spreadsheet set to the same regional settings reads the whole line; nothing else changes.
class RegionalNumbers : public testing::TestWithParam<std::vector<std::string>> {};

// Runs the same command with and without --numbers regional and rebuilds the regional form from
// the point form, column by column. What needs no change, such as the header, counts, swept texts
// and NA, must come out the same in both.
TEST_P(RegionalNumbers, AreThePointFormsWithTheSeparator) {
    // A comma, and the Arabic decimal separator of two bytes with the start texts in its form.
    for (const std::string separator : {",", "\u066b"}) {
        // A copy, because the arguments grow in two stages: first the separator and its field
        // texts, then, after the point run, the option under test.
        std::vector<std::string> args = GetParam();
        args.insert(args.end(), {"--separator", separator});
        if (separator != ",") {
            // The fields with a fraction are written with the two-byte separator, since a comma
            // would no longer be read as one. Kp is left out because two of the parameter sets
            // sweep it, and a field both set and swept is refused.
            args.insert(args.end(), {"Ki=0\u066b3", "Kd=0\u066b1", "ErrorMax=1\u066b2",
                                     "ErrorMin=-1\u066b2", "InitialOutput=10", "OutputBound=10"});
        }
        const TraceOutcome point = Trace(args);
        args.insert(args.end(), {"--numbers", "regional"});
        const TraceOutcome regional = Trace(args);
        EXPECT_EQ(regional.Status, point.Status);
        // The report of the tuned line goes to standard error and has to stay as it is: the option
        // concerns standard output only.
        EXPECT_EQ(regional.Err, point.Err);
        const std::vector<std::string> pointLines = SplitLines(point.Out);
        const std::vector<std::string> regionalLines = SplitLines(regional.Out);
        // Ends the test when the line counts differ, as the loop below walks both lists with one
        // index.
        ASSERT_EQ(regionalLines.size(), pointLines.size());
        ASSERT_GE(pointLines.size(), 2u);
        EXPECT_EQ(regionalLines[0], pointLines[0]) << "the header";
        int changed = 0;
        for (std::size_t line = 1; line < pointLines.size(); ++line) {
            const std::vector<std::string> p = Columns(pointLines[line]);
            const std::vector<std::string> r = Columns(regionalLines[line]);
            ASSERT_EQ(r.size(), p.size());
            for (std::size_t c = 0; c < p.size(); ++c) {
                std::string expected = p[c];
                // Texts already printed with the chosen separator contain no point and pass
                // unchanged. A number has one point at most, so replacing the first is enough: 6.5
                // becomes 6,5.
                if (const std::size_t dot = expected.find('.'); dot != std::string::npos) {
                    expected.replace(dot, 1, separator);
                    ++changed;
                }
                EXPECT_EQ(r[c], expected) << regionalLines[line];
                EXPECT_EQ(r[c].find('.'), std::string::npos) << regionalLines[line];
            }
        }
        // Without this count, lines that contained no fraction at all would pass without showing
        // that the option does anything.
        EXPECT_GE(changed, 5) << "even the one tuned line has five numbers with a fraction";
    }
}

// The three lists stand for the three kinds of output: step lines, a sweep's summaries and the one
// line of a tuned point. LinesName tells them apart by comparing their contents.
const std::vector<std::string> kStepLines = {"--runs", "2"};
const std::vector<std::string> kSweepLines = {"--sweep", "Kp=-1:2:4", "--runs", "2"};
const std::vector<std::string> kTunedLine = {"--sweep", "Kp=0:3:5", "--tune", "iae"};

// Whatever is not one of the first two lists is called Tune. A fourth list therefore needs a
// branch of its own here, or two tests would get the same name, which GoogleTest refuses.
std::string LinesName(const testing::TestParamInfo<std::vector<std::string>>& info) {
    return info.param == kStepLines ? "StepLines" : (info.param == kSweepLines ? "Sweep" : "Tune");
}

INSTANTIATE_TEST_SUITE_P(Lines, RegionalNumbers,
                         testing::Values(kStepLines, kSweepLines, kTunedLine), LinesName);

// Covers two ways in which a run stops: on an overflow in the middle of its work, and on a field
// text that is no number, before the first step.
TEST(PidTraceSummary, StoppedRunsReportAndCountTheirSteps) {
    const TraceOutcome r =
        Trace({"--separator", ",", "--summary", "--runs", "2", "Setpoint=1E308", "ErrorMax=1,7E308",
               "ErrorMin=-1", "Ki=0", "Kd=0", "InitialOutput=0"});
    EXPECT_EQ(r.Status, 1);
    // The message comes twice, once per run: the second run is still made after the first one has
    // stopped.
    EXPECT_EQ(r.Err, "Floating point overflow.\nFloating point overflow.\n");
    const std::vector<std::string> lines = SplitLines(r.Out);
    ASSERT_EQ(lines.size(), 3u);
    // Columns 1 and 2 joined: one step counted, and stopped set to 1. The step that overflowed is
    // part of the count.
    EXPECT_EQ(Columns(lines[1])[1] + Columns(lines[1])[2], "11");
    // With Kp=x no step is made. The run still gets its summary line, with 0 steps and stopped set
    // to 1, so the number of lines keeps matching the number of runs.
    const TraceOutcome none = Trace({"--separator", ",", "--summary", "Kp=x"});
    const std::vector<std::string> noSteps = Columns(SplitLines(none.Out).at(1));
    EXPECT_EQ(noSteps[1], "0");
    ASSERT_EQ(noSteps.size(), 16u);
    // Every column that needs a completed step says NA; the sums and counts are 0.
    const std::vector<std::string> expected = {"1", "0",  "1",  "0",  "0", "0", "NA", "NA",
                                               "0", "NA", "NA", "NA", "0", "0", "NA", "0,0"};
    EXPECT_EQ(noSteps, expected);
}

// Setpoint varies slowest, Kp fastest; the points with Setpoint 1E308 overflow at step 1.
const std::vector<std::string> kSweep = {"--separator", ",",       "--runs",  "2",
                                         "Ki=0",        "Kd=0",    "--sweep", "Setpoint=0:1E308:9",
                                         "--sweep",     "Kp=1:2:3"};

// Takes the field texts that the sweep printed, types them into a run of their own and expects the
// same bytes. This holds the sweep to the texts it shows: a point computed from a value that the
// text rounds off would differ in its figures.
TEST(PidTraceSweep, EachLineIsTheSingleRunOfItsTexts) {
    std::vector<std::string> args = kSweep;
    args.insert(args.end(), {"--jobs", "3"});
    const TraceOutcome sweep = Trace(args);
    // One stopped run is enough for status 1, though the other points ran to their end.
    EXPECT_EQ(sweep.Status, 1) << "points with Setpoint 1E308 overflow";
    const std::vector<std::string> lines = SplitLines(sweep.Out);
    // 9 setpoints, 3 values of Kp and 2 runs each make 54 lines below the header.
    ASSERT_EQ(lines.size(), 1u + 9 * 3 * 2);
    EXPECT_EQ(lines[0], std::string("Setpoint\tKp\t") + kSummaryColumns);
    EXPECT_EQ(lines[1].substr(0, 4), "0\t1\t");
    EXPECT_EQ(lines[3].substr(0, 6), "0\t1,5\t");
    EXPECT_EQ(lines[7].substr(0, 11), "1,25E307\t1\t");
    // Steps by two because a point's two runs stand on neighbouring lines, and one single command
    // reproduces both.
    for (std::size_t line = 1; line < lines.size(); line += 2) {
        const std::vector<std::string> c = Columns(lines[line]);
        const TraceOutcome single = Trace({"--separator", ",", "--runs", "2", "--summary", "Ki=0",
                                           "Kd=0", "Setpoint=" + c[0], "Kp=" + c[1]});
        const std::vector<std::string> runs = SplitLines(single.Out);
        ASSERT_EQ(runs.size(), 3u);
        EXPECT_EQ(c[0] + '\t' + c[1] + '\t' + runs[1], lines[line]);
        EXPECT_EQ(c[0] + '\t' + c[1] + '\t' + runs[2], lines[line + 1]);
    }
}

// The texts on standard error have to keep the order of the points as well, although the jobs come
// upon the errors at the same time.
TEST(PidTraceSweep, OutputIsTheSameForEveryNumberOfJobs) {
    std::vector<std::string> one = kSweep, eight = kSweep;
    one.insert(one.end(), {"--jobs", "1"});
    eight.insert(eight.end(), {"--jobs", "8"});
    const TraceOutcome a = Trace(one), b = Trace(eight);
    EXPECT_EQ(a.Out, b.Out);
    EXPECT_EQ(a.Err, b.Err);
    // The first 25 characters are the message and its line break. This shows that the comparison
    // above was of real messages and not of two empty texts.
    EXPECT_EQ(a.Err.substr(0, 25), "Floating point overflow.\n");
}

// The sweep has 27 points, so with 40 shards some have no point at all. They must print nothing,
// not even a header, or the joined text would differ from the whole.
TEST(PidTraceSweep, ShardsConcatenateToTheWholeSweep) {
    const std::string whole = Trace(kSweep).Out;
    for (const int shards : {2, 5, 40}) {
        std::string joined;
        for (int k = 1; k <= shards; ++k) {
            std::vector<std::string> args = kSweep;
            args.insert(args.end(), {"--shard", std::to_string(k) + "/" + std::to_string(shards)});
            joined += Trace(args).Out;
        }
        EXPECT_EQ(joined, whole) << shards << " shards";
    }
}

// --tune's metric is optional; a field after it stays a field, as it would anywhere else.
TEST(PidTraceTune, AFieldAfterTuneIsAFieldNotAMetric) {
    // Two swept fields form the search box; Ki is left free, so that it can be given behind
    // --tune.
    const std::vector<std::string> box = {"--separator", ",",       "--sweep",
                                          "Kp=0:3:3",    "--sweep", "Kd=0:1:3"};
    std::vector<std::string> fieldAfter = box;
    fieldAfter.insert(fieldAfter.end(), {"--tune", "Ki=0,3"});
    std::vector<std::string> fieldFirst = {"Ki=0,3"};
    fieldFirst.insert(fieldFirst.end(), box.begin(), box.end());
    // Here --tune is the last argument and cannot have a metric, so equal outputs mean that the
    // other order used the default metric too.
    fieldFirst.push_back("--tune");
    const TraceOutcome after = Trace(fieldAfter);
    EXPECT_EQ(after.Status, 0) << after.Err;
    EXPECT_EQ(after.Out, Trace(fieldFirst).Out);
    std::vector<std::string> twice = fieldAfter;
    twice.push_back("Ki=1");
    // Searching backwards from position 0 can only match at the start, so a result of 0 means that
    // the text begins with these words. The message shows that Ki=0,3 had been taken as a field,
    // as a second Ki is then one too many.
    EXPECT_EQ(Trace(twice).Err.rfind("pid-trace: Ki is given twice\n", 0), 0u);
}

// Checks four things of one tuned point: its report, that the seed reproduces it, that it is no
// worse than any point of the plain grid, and that its printed texts can be typed back in. The
// grid has 4 * 3 * 3 = 36 points.
TEST(PidTraceTune, NoWorseThanTheGridReproducibleAndReadyToType) {
    const std::vector<std::string> box = {"--separator", ",",        "--sweep", "Kp=0:3:4",
                                          "--sweep",     "Ki=0:2:3", "--sweep", "Kd=0:0,5:3"};
    std::vector<std::string> tune = box;
    tune.insert(tune.end(), {"--tune", "itae", "--seed", "7"});
    const TraceOutcome tuned = Trace(tune);
    EXPECT_EQ(tuned.Status, 0);
    EXPECT_EQ(tuned.Err.rfind("pid-trace: the search took ", 0), 0u) << tuned.Err;
    const std::vector<std::string> lines = SplitLines(tuned.Out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string("Kp\tKi\tKd\t") + kSummaryColumns);
    const std::vector<std::string> best = Columns(lines[1]);
    EXPECT_EQ(Trace(tune).Out, tuned.Out) << "the same seed gives the same point";

    double gridBest = 1e308;
    // Runs the same box as a plain sweep and keeps the least itae, which three swept texts move
    // from column 5 to 8. The header is told from the lines by its first letter, as it begins with
    // Kp and the lines begin with a number.
    for (const std::string& line : SplitLines(Trace(box).Out)) {
        if (line[0] != 'K') {
            gridBest = std::min(gridBest, std::strtod(Columns(line)[8].c_str(), nullptr));
        }
    }
    // The search may find a point between those of the grid, so its itae can be lower, but not
    // higher than the grid's best.
    EXPECT_LE(std::strtod(best[8].c_str(), nullptr), gridBest);

    // Typed into the fields, the printed texts give the printed figures.
    const TraceOutcome typed =
        Trace({"--separator", ",", "--summary", "Kp=" + best[0], "Ki=" + best[1], "Kd=" + best[2]});
    // The three texts are put in front of the single run's line, which must then equal the tuned
    // line byte for byte. A tuned value printed with fewer digits than were used would give other
    // figures.
    EXPECT_EQ(best[0] + '\t' + best[1] + '\t' + best[2] + '\t' + SplitLines(typed.Out).at(1),
              lines[1]);
}

struct BadInput {
    // Also the test's name, so two rows must not share one.
    std::string Name;
    // The full command line: nothing is added to it, so a row that writes numbers with a comma has
    // to give the separator itself.
    std::vector<std::string> Args;
    // The first line of standard error without the program's name, which the test puts in front.
    std::string Message;
};

// Test names show the row's name, never the bytes of the row.
void PrintTo(const BadInput& c, std::ostream* out) {
    *out << c.Name;
}

class PidTraceBadInput : public testing::TestWithParam<BadInput> {};

// The status of 2 sets a command that cannot be understood apart from a run that stopped, which
// gives 1. The text must name the cause in full, and nothing may have been printed before the
// refusal.
TEST_P(PidTraceBadInput, ExitsWithTwoAndSaysWhy) {
    const BadInput& c = GetParam();
    const TraceOutcome r = Trace(c.Args);
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Out, "");
    const std::vector<std::string> err = SplitLines(r.Err);
    // The reason, the usage line and one line more. The size is checked first because the next
    // lines read by index.
    ASSERT_EQ(err.size(), 3u) << r.Err;
    EXPECT_EQ(err[0], "pid-trace: " + c.Message);
    EXPECT_EQ(err[1], "Usage: pid-trace [OPTIONS] [NAME=TEXT...]");
}

// The names as the message lists them, in its order. A new field has to be added here at the same
// place, or both rows with an unknown field fail.
const std::string kFields = "ErrorMax ErrorMin Kp Ki Kd Setpoint OutputBound InitialOutput Process "
                            "Gain TimeConstant Damping NaturalFrequency DeadTime Disturbance "
                            "DisturbanceStep SetpointStep Setpoint2 Noise NoiseSeed Steps";

// A build with pictures opens the file at once; one without refuses --plot.
#if PID_PICTURES
const BadInput kPlotPathRow{"PlotUnwritable",
                            {"--plot", "/nonexistent-folder/chart.png"},
                            "cannot write the picture '/nonexistent-folder/chart.png': No such "
                            "file or directory"};
#else
// Both branches define the same constant, so the table below needs no condition. Its other rows
// with --plot are the same in both builds, so a wrong file name or a missing sweep has to be
// reported ahead of the lack of pictures.
const BadInput kPlotPathRow{"PlotInBuildWithoutPictures",
                            {"--plot", "/tmp/chart.png"},
                            "--plot: this build of pid-trace has no picture output"};
#endif

// Some rows turn on a number. DeadTime=0.25 lies between 2 and 3 steps, so 0.2 and 0.3 are
// offered; 1.95 in a run of 20 steps gets only 1.9, because 2 would be the whole run. Two ranges
// of 100000 values make 10^10 points, above the limit of 10^9. A seed of 4294967296 is one more
// than 32 bits hold. Rows without --separator expect the point in their messages.
INSTANTIATE_TEST_SUITE_P(
    Table, PidTraceBadInput,
    testing::Values(
        BadInput{"UnknownField", {"Kc=1"}, "unknown field 'Kc' (fields: " + kFields + ")"},
        BadInput{"UnknownSweptField",
                 {"--sweep", "Kc=0:1:2"},
                 "unknown field 'Kc' (fields: " + kFields + ")"},
        BadInput{"UnknownProcess",
                 {"Process=lag3"},
                 "unknown process 'lag3' (processes: sine lag1 lag2 fopdt integrator)"},
        BadInput{"TimeConstantOfZero",
                 {"Process=lag1", "TimeConstant=0"},
                 "TimeConstant must be greater than 0, not '0'"},
        BadInput{"NegativeDamping",
                 {"Process=lag2", "Damping=-0.1"},
                 "Damping must be 0 or more, not '-0.1'"},
        BadInput{"NaturalFrequencyOfZero",
                 {"Process=lag2", "NaturalFrequency=0"},
                 "NaturalFrequency must be greater than 0, not '0'"},
        BadInput{"ParameterOfAnotherProcess",
                 {"Process=lag1", "Damping=0.5"},
                 "Damping is not a parameter of the process lag1"},
        BadInput{"ParameterOfTheSine",
                 {"TimeConstant=2"},
                 "TimeConstant is not a parameter of the process sine"},
        BadInput{"DeadTimeBetweenSteps",
                 {"Process=fopdt", "DeadTime=0.25"},
                 "DeadTime '0.25' is not a whole number of steps of 0.1 s: take 0.2 or 0.3"},
        BadInput{"DeadTimeOfTheWholeRun",
                 {"Process=fopdt", "DeadTime=10"},
                 "DeadTime must be from 0 to 9.9 s, shorter than the run of 10 s, not '10'"},
        BadInput{"GainNotANumber",
                 {"Process=lag1", "Gain=x"},
                 "Gain takes a number written with the decimal separator '.', not 'x'"},
        BadInput{"DisturbanceStepBetweenSteps",
                 {"DisturbanceStep=2.5"},
                 "DisturbanceStep takes a whole number of steps from 0 to 100, not '2.5'"},
        BadInput{"NoSteps",
                 {"Steps=0"},
                 "Steps takes a whole number of steps from 1 to 1000000, not '0'"},
        BadInput{"StepsBeyondAMillion",
                 {"Steps=1000001"},
                 "Steps takes a whole number of steps from 1 to 1000000, not '1000001'"},
        BadInput{"StepsBetweenWholes",
                 {"Steps=150.5"},
                 "Steps takes a whole number of steps from 1 to 1000000, not '150.5'"},
        BadInput{"StepsNotANumber",
                 {"Steps=many"},
                 "Steps takes a number written with the decimal separator '.', not 'many'"},
        BadInput{"SweptStepsThroughZero",
                 {"--sweep", "Steps=0:100:3"},
                 "Steps takes a whole number of steps from 1 to 1000000, not '0'"},
        // The step counts and the dead time are of the run's length, not the exercise's.
        BadInput{"DisturbanceStepBeyondAShortRun",
                 {"Steps=20", "DisturbanceStep=21"},
                 "DisturbanceStep takes a whole number of steps from 0 to 20, not '21'"},
        BadInput{"SetpointStepBeyondALongRun",
                 {"Steps=300", "SetpointStep=301"},
                 "SetpointStep takes a whole number of steps from 0 to 300, not '301'"},
        BadInput{"DeadTimeOfAShortRun",
                 {"Steps=20", "Process=fopdt", "DeadTime=2"},
                 "DeadTime must be from 0 to 1.9 s, shorter than the run of 2 s, not '2'"},
        BadInput{"DeadTimeBetweenStepsAtTheEndOfARun",
                 {"Steps=20", "Process=fopdt", "DeadTime=1.95"},
                 "DeadTime '1.95' is not a whole number of steps of 0.1 s: take 1.9"},
        BadInput{"TunedSteps",
                 {"--tune", "iae", "--sweep", "Steps=100:200:2"},
                 "--tune searches between the values of a field, and Steps takes whole numbers "
                 "of steps: sweep it"},
        BadInput{"SweptTimeConstantThroughZero",
                 {"Process=lag1", "--sweep", "TimeConstant=-1:1:3"},
                 "TimeConstant must be greater than 0, not '-1'"},
        BadInput{"SweptDeadTimeBetweenSteps",
                 {"Process=fopdt", "--sweep", "DeadTime=0:1:4"},
                 "DeadTime '0.333333333333333' is not a whole number of steps of 0.1 s: take 0.3 "
                 "or 0.4"},
        BadInput{"SweptParameterOfAnotherProcess",
                 {"Process=integrator", "--sweep", "Damping=0:1:2"},
                 "Damping is not a parameter of the process integrator"},
        BadInput{"SweptProcess",
                 {"--sweep", "Process=0:1:2"},
                 "Process names a process and cannot be swept; run each process on its own"},
        BadInput{"BareWord", {"Kp"}, "unknown argument 'Kp' (fields are set as NAME=TEXT)"},
        BadInput{
            "UnknownOption", {"--verbose"}, "The following argument was not expected: --verbose"},
        BadInput{"MissingValue", {"--runs"}, "--runs: 1 required N missing"},
        BadInput{"RangeWithoutCount",
                 {"--sweep", "Kp=0:1"},
                 "--sweep takes NAME=FROM:TO:COUNT, not 'Kp=0:1'"},
        BadInput{"RangeWithoutName",
                 {"--sweep", "0:1:2"},
                 "--sweep takes NAME=FROM:TO:COUNT, not '0:1:2'"},
        BadInput{"NonNumericFrom",
                 {"--separator", ",", "--sweep", "Kp=a:1:2"},
                 "--sweep range 'a:1:2': FROM and TO must be numbers written with the decimal "
                 "separator ','"},
        BadInput{"PointUnderComma",
                 {"--separator", ",", "--sweep", "Kp=0.5:1:2"},
                 "--sweep range '0.5:1:2': FROM and TO must be numbers written with the decimal "
                 "separator ','"},
        BadInput{"ToBeyondDoubles",
                 {"--sweep", "Kp=0:1E309:2"},
                 "--sweep range '0:1E309:2': FROM and TO must be numbers written with the decimal "
                 "separator '.'"},
        BadInput{"CountZero",
                 {"--sweep", "Kp=0:1:0"},
                 "--sweep range '0:1:0': COUNT must be a whole number from 1 to 1000000000"},
        BadInput{"CountNegative",
                 {"--sweep", "Kp=0:1:-3"},
                 "--sweep range '0:1:-3': COUNT must be a whole number from 1 to 1000000000"},
        BadInput{"GridTooLarge",
                 {"--sweep", "Kp=0:1:100000", "--sweep", "Ki=0:1:100000"},
                 "the sweep's grid has more than 1000000000 points"},
        BadInput{"SweptTwice", {"--sweep", "Kp=0:1:2", "--sweep", "Kp=1:2:2"}, "Kp is swept twice"},
        BadInput{"SetAndSwept", {"Kp=2", "--sweep", "Kp=0:1:2"}, "Kp is both set and swept"},
        BadInput{"JobsZero", {"--jobs", "0"}, "--jobs takes a count from 1 to 1024, not '0'"},
        BadInput{"NumbersOfNoKnownForm",
                 {"--numbers", "comma"},
                 "--numbers takes point or regional, not 'comma'"},
        BadInput{
            "JobsTooMany", {"--jobs", "5000"}, "--jobs takes a count from 1 to 1024, not '5000'"},
        BadInput{"RunsNegative",
                 {"--runs", "-1"},
                 "--runs takes a count from 0 to 18446744073709551615, not '-1'"},
        BadInput{"RunsBeyond64Bits",
                 {"--runs", "18446744073709551616"},
                 "--runs takes a count from 0 to 18446744073709551615, not "
                 "'18446744073709551616'"},
        BadInput{"ShardOutOfRange",
                 {"--shard", "4/3"},
                 "--shard takes K/N with 1 <= K <= N <= 1000000000, not '4/3'"},
        BadInput{"UnknownMetric",
                 {"--tune", "speed", "--sweep", "Kp=0:1:2"},
                 "unknown metric 'speed' (metrics: iae ise itae overshoot overshoot_pct rise_time "
                 "settling_time load_peak load_peak_time load_return_time steady_state_error)"},
        BadInput{"TunedNoiseSeed",
                 {"--tune", "iae", "Noise=1", "--sweep", "NoiseSeed=1:5:5"},
                 "--tune searches between the values of a field, and NoiseSeed takes whole "
                 "numbers: sweep it"},
        BadInput{"NegativeNoise", {"Noise=-1"}, "Noise must be 0 or more, not '-1'"},
        BadInput{"SweptNoiseSeedBetweenWholes",
                 {"Noise=1", "--sweep", "NoiseSeed=1:2:3"},
                 "NoiseSeed takes a whole number from 0 to 9007199254740992, not '1.5'"},
        BadInput{"TuneWithoutBox",
                 {"--tune", "iae"},
                 "--tune needs the search box as one --sweep or more"},
        BadInput{"TuneWithoutRuns",
                 {"--tune", "iae", "--runs", "0", "--sweep", "Kp=0:1:2"},
                 "--tune judges the last run and needs --runs 1 or more"},
        BadInput{"SettleNegative",
                 {"--settle", "-0.1"},
                 "--settle takes a number of 0 or more written with the decimal separator '.', "
                 "not '-0.1'"},
        BadInput{"SettleBothWays",
                 {"--settle", "0.1", "--settle-abs", "1"},
                 "--settle and --settle-abs are two ways to give the settling band: give one"},
        BadInput{"SettleAbsInfinite",
                 {"--settle-abs", "1E309"},
                 "--settle-abs takes a number of 0 or more written with the decimal separator "
                 "'.', not '1E309'"},
        BadInput{"TailZero",
                 {"--tail", "0"},
                 "--tail takes a count from 1 to 18446744073709551615, not '0'"},
        BadInput{"PlotScaleUnknown",
                 {"--plot", "/tmp/map.png", "--sweep", "Kp=0:1:2", "--sweep", "Ki=0:1:2",
                  "--plot-scale", "square"},
                 "--plot-scale takes linear or log, not 'square'"},
        BadInput{"PlotScaleWithoutAHeatMap",
                 {"--plot", "/tmp/chart.png", "--plot-scale", "log"},
                 "--plot-scale is the scale of a heat map: it needs --plot and two swept fields"},
        BadInput{"PlotLookUnknown",
                 {"--plot", "/tmp/chart.png", "--plot-look", "teechart"},
                 "--plot-look takes explorer or window, not 'teechart'"},
        BadInput{"PlotLookWithoutAPicture",
                 {"--plot-look", "window"},
                 "--plot-look is the look of a run's chart: it needs --plot and no sweep"},
        BadInput{"PlotLookOfAHeatMap",
                 {"--plot", "/tmp/map.png", "--plot-look", "explorer", "--sweep", "Kp=0:1:2",
                  "--sweep", "Ki=0:1:2"},
                 "--plot-look is the look of a run's chart: it needs --plot and no sweep"},
        BadInput{"PlotWrongKind",
                 {"--plot", "/tmp/chart.jpg"},
                 "--plot takes a file name ending in .png or .svg, not '/tmp/chart.jpg'"},
        BadInput{"PlotOneSweptField",
                 {"--plot", "/tmp/map.png", "--sweep", "Kp=0:1:2"},
                 "--plot draws a sweep as a heat map, which needs exactly two swept fields"},
        BadInput{
            "PlotMapWithoutRuns",
            {"--plot", "/tmp/map.png", "--runs", "0", "--sweep", "Kp=0:1:2", "--sweep", "Ki=0:1:2"},
            "--plot draws each point's last run and needs --runs 1 or more with --sweep"},
        kPlotPathRow,
        BadInput{"PlotTooWide",
                 {"--plot-size", "16385x100"},
                 "--plot-size takes WxH, each from 1 to 16384 pixels, not '16385x100'"},
        BadInput{"PlotSizeMalformed",
                 {"--plot-size", "800"},
                 "--plot-size takes WxH, each from 1 to 16384 pixels, not '800'"},
        BadInput{"SeparatorTwoCharacters",
                 {"--separator", ",,"},
                 "--separator takes exactly one character (a valid UTF-8 encoding of one Unicode "
                 "character)"},
        BadInput{"SeparatorEmpty",
                 {"--separator", ""},
                 "--separator takes exactly one character (a valid UTF-8 encoding of one Unicode "
                 "character)"},
        BadInput{"SeparatorSurrogate",
                 {"--separator", "\xED\xA0\x80"},
                 "--separator takes exactly one character (a valid UTF-8 encoding of one Unicode "
                 "character)"},
        BadInput{"SeparatorAboveUnicode",
                 {"--separator", "\xF4\x90\x80\x80"},
                 "--separator takes exactly one character (a valid UTF-8 encoding of one Unicode "
                 "character)"},
        BadInput{"SeparatorOverlongComma",
                 {"--separator", "\xC0\xAC"},
                 "--separator takes exactly one character (a valid UTF-8 encoding of one Unicode "
                 "character)"},
        BadInput{"SeparatorDigit",
                 {"--separator", "5"},
                 "--separator cannot be a digit, a sign or the exponent letter: numbers would be "
                 "ambiguous"},
        BadInput{"SeparatorMinus",
                 {"--separator", "-"},
                 "--separator cannot be a digit, a sign or the exponent letter: numbers would be "
                 "ambiguous"},
        BadInput{"SeparatorPlus",
                 {"--separator", "+"},
                 "--separator cannot be a digit, a sign or the exponent letter: numbers would be "
                 "ambiguous"},
        BadInput{"SeparatorExponent",
                 {"--separator", "E"},
                 "--separator cannot be a digit, a sign or the exponent letter: numbers would be "
                 "ambiguous"},
        BadInput{"SeparatorSmallExponent",
                 {"--separator", "e"},
                 "--separator cannot be a digit, a sign or the exponent letter: numbers would be "
                 "ambiguous"},
        BadInput{"SeparatorColonInASweep",
                 {"--separator", ":", "--sweep", "Kp=0:1:2"},
                 "--separator cannot be ':' with --sweep, which separates FROM:TO:COUNT with it"},
        BadInput{"FieldGivenTwice", {"Kp=1", "Kp=abc"}, "Kp is given twice"},
        BadInput{"FieldGivenTwiceAlike", {"Kd=1", "Kd=1"}, "Kd is given twice"},
        BadInput{"SeedBeyond32Bits",
                 {"--tune", "--sweep", "Kp=0:1:2", "--seed", "4294967296"},
                 "--seed takes a whole number from 0 to 4294967295, not '4294967296'"},
        BadInput{"SeedNegative",
                 {"--seed", "-1"},
                 "--seed takes a whole number from 0 to 4294967295, not '-1'"}),
    [](const testing::TestParamInfo<BadInput>& info) { return info.param.Name; });

struct UnseenSeparator {
    std::string Name;
    // One character as UTF-8, which may take several bytes.
    std::string Character;
};

void PrintTo(const UnseenSeparator& c, std::ostream* out) {
    *out << c.Name;
}

class PidTraceUnseenSeparator : public testing::TestWithParam<UnseenSeparator> {};

// Every character a reader could not see between two digits as a separator, or that would
// steer the terminal or join the digit before it, is refused alike.
TEST_P(PidTraceUnseenSeparator, IsRefusedWithTwo) {
    // The character is the only argument, so nothing else in the command can be the reason for the
    // refusal.
    const TraceOutcome r = Trace({"--separator", GetParam().Character});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Out, "");
    // Only the first line is compared; .at() throws when there is none, which GoogleTest reports
    // as a failure.
    EXPECT_EQ(SplitLines(r.Err).at(0),
              "pid-trace: --separator cannot be a space, a line break, a control or format "
              "character or a combining mark: the output would be ambiguous");
}

// The rows take samples of each group that the message names: spaces, line breaks, control and
// format characters and combining marks, from ASCII and from beyond it. A check for ASCII blanks
// alone would let the second half through.
INSTANTIATE_TEST_SUITE_P(
    Table, PidTraceUnseenSeparator,
    testing::Values(UnseenSeparator{"Space", " "}, UnseenSeparator{"Tab", "\t"},
                    UnseenSeparator{"LineFeed", "\n"}, UnseenSeparator{"CarriageReturn", "\r"},
                    UnseenSeparator{"VerticalTab", "\v"}, UnseenSeparator{"FormFeed", "\f"},
                    UnseenSeparator{"StartOfHeading", "\x01"}, UnseenSeparator{"Escape", "\x1b"},
                    UnseenSeparator{"Delete", "\x7f"}, UnseenSeparator{"NextLineU0085", "\u0085"},
                    UnseenSeparator{"NoBreakSpaceU00A0", "\u00a0"},
                    UnseenSeparator{"OghamSpaceU1680", "\u1680"},
                    UnseenSeparator{"NarrowNoBreakSpaceU202F", "\u202f"},
                    UnseenSeparator{"IdeographicSpaceU3000", "\u3000"},
                    UnseenSeparator{"LineSeparatorU2028", "\u2028"},
                    UnseenSeparator{"ParagraphSeparatorU2029", "\u2029"},
                    UnseenSeparator{"CombiningAcuteU0301", "\u0301"},
                    UnseenSeparator{"SpacingCombiningMarkU0903", "\u0903"},
                    UnseenSeparator{"EnclosingCircleU20DD", "\u20dd"},
                    UnseenSeparator{"ZeroWidthSpaceU200B", "\u200b"},
                    UnseenSeparator{"RightToLeftOverrideU202E", "\u202e"},
                    UnseenSeparator{"SoftHyphenU00AD", "\u00ad"}),
    [](const testing::TestParamInfo<UnseenSeparator>& info) { return info.param.Name; });

// Visible punctuation of any script stays a separator, outside ASCII too.
TEST(PidTraceSeparator, VisiblePunctuationOfAnyScriptIsAccepted) {
    // The fields with a fraction are written with the separator under test, since the program
    // reads its input by it as well as printing by it.
    for (const std::string separator : {",", "\u00b7", "\u066b", "\u2396"}) {
        const TraceOutcome r =
            Trace({"--separator", separator, "--summary", "ErrorMax=1" + separator + "2",
                   "ErrorMin=-1" + separator + "2", "Ki=0" + separator + "3",
                   "Kd=0" + separator + "1", "OutputBound=10", "InitialOutput=10"});
        EXPECT_EQ(r.Status, 0) << separator << r.Err;
        // The last column is output_text. Its digits are those of the first default run,
        // 6,63603898316085, so only the separator may differ.
        EXPECT_EQ(Columns(SplitLines(r.Out).at(1)).back(), "6" + separator + "63603898316085")
            << separator;
    }
}

struct WriteFailure {
    std::string Name;
    // Where the process writes its lines, chosen so that the write fails.
    Output Stdout;
    // By default SIGPIPE ends a process that writes to a pipe nobody reads. Only when the signal
    // is ignored does the write return an error, so the rows with a pipe set this to true to get a
    // message at all.
    bool IgnoreSigpipe;
    std::vector<std::string> Args;
    // The system's text for the failed write, without the program's words in front of it.
    std::string Message;
};

void PrintTo(const WriteFailure& c, std::ostream* out) {
    *out << c.Name;
}

class PidTraceWriteFailure : public testing::TestWithParam<WriteFailure> {};

// Endless work: a program that computed everything before writing would never end.
const std::vector<std::string> kEndlessRuns = {"--separator", ",", "--runs",
                                               "18446744073709551615"};
// 31622 * 31622 = 999950884 points, just under the limit of 10^9 that the program accepts; 31623 a
// side would be refused as too large. The sweep is thus valid and still far too long to finish in
// a test.
const std::vector<std::string> kHugeSweep = {"--separator",  ",",       "--sweep",
                                             "Kp=0:1:31622", "--sweep", "Ki=0:1:31622"};

// Status 3, never 1: a caller keeps a file of the lines only when they were written whole, and
// runs that report errors still write whole lines.
TEST_P(PidTraceWriteFailure, EndsPromptlyWithAMessageAndThree) {
    // The work of these rows would not end by itself, so the test returning at all shows that a
    // failed write stops it. The last argument is false: standard error is no terminal, and no
    // progress lines mix with the message.
    const WriteFailure& c = GetParam();
    const TraceOutcome r = RunPidTrace({c.Args, "C.UTF-8", c.Stdout, c.IgnoreSigpipe, false});
    EXPECT_EQ(r.Status, 3);
    // The whole of standard error is compared, so there may be one message only, also in a sweep,
    // and no usage text: the command itself was right.
    EXPECT_EQ(r.Err, "pid-trace: cannot write the output: " + c.Message + "\n");
}

// The endless runs and the huge sweep are both tried on a full device and on a closed pipe,
// because either kind of work has to notice the failure. Each row expects the system's own text
// for its error.
INSTANTIATE_TEST_SUITE_P(
    Table, PidTraceWriteFailure,
    testing::Values(
        WriteFailure{"FullDevice", Output::DevFull, false, kEndlessRuns, "No space left on device"},
        WriteFailure{"FullDeviceInASweep", Output::DevFull, false, kHugeSweep,
                     "No space left on device"},
        WriteFailure{"ClosedOutput", Output::Closed, false, kEndlessRuns, "Bad file descriptor"},
        WriteFailure{"PipeClosedEarly", Output::PipeReadOnce, true, kEndlessRuns, "Broken pipe"},
        WriteFailure{"PipeClosedEarlyInASweep", Output::PipeReadOnce, true, kHugeSweep,
                     "Broken pipe"}),
    [](const testing::TestParamInfo<WriteFailure>& info) { return info.param.Name; });

// Runs that report errors and output that cannot be written: the output decides, as the lines
// a caller got are not whole.
TEST(PidTraceWriteFailure, OutranksARunsError) {
    // Kp=x stops each run with status 1, while the output that cannot be written asks for 3.
    const TraceOutcome r =
        RunPidTrace({{"--separator", ",", "--runs", "3", "Kp=x"}, "C.UTF-8", Output::DevFull});
    EXPECT_EQ(r.Status, 3);
    // Three runs were asked for, but the text about x comes once: the failed write ends the work
    // before a second run can report.
    EXPECT_EQ(r.Err, "'x' is not a valid floating point value.\n"
                     "pid-trace: cannot write the output: No space left on device\n");
}

TEST(PidTraceInterrupt, StopsASweepWithWholeLines) {
    // The sweep is too long to end by itself, and 2000 is the least number of lines the last check
    // wants to see, so the signal comes while lines are being written.
    const TraceOutcome r = RunAndInterrupt(kHugeSweep, 2000);
    // 130 is 128 and the number of SIGINT, 2, the value a shell gives for a program ended by that
    // signal.
    EXPECT_EQ(r.Status, 130);
    EXPECT_EQ(r.Err, "pid-trace: interrupted\n");
    // Must come before the next line, as back() on an empty string is undefined.
    ASSERT_FALSE(r.Out.empty());
    // A line break at the very end means that the last line was not cut by the signal.
    EXPECT_EQ(r.Out.back(), '\n');
    EXPECT_GE(SplitLines(r.Out).size(), 2000u);
}

// The runs of a point in progress stop too: each point here takes minutes to the end.
TEST(PidTraceInterrupt, StopsATunePromptlyInTheMiddleOfItsPoints) {
    std::chrono::duration<double> ended{};
    // A tune prints its line only at the end, so there is no output to wait for; the signal is
    // timed instead, half a second in. Each of the three jobs has a point of two million runs to
    // work on by then.
    const TraceOutcome r = RunAndSignal(
        {"--separator", ",", "--sweep", "Kp=0:3:3", "--tune", "--runs", "2000000", "--jobs", "3"},
        {0, SIGINT, std::chrono::milliseconds(500)}, &ended);
    EXPECT_EQ(r.Status, 130);
    EXPECT_EQ(r.Err, "pid-trace: interrupted\n");
    // An interrupted search has no result, so not even a header may appear.
    EXPECT_EQ(r.Out, "");
    // Ten seconds leave room for a slow machine and are still far less than a point needs, so the
    // runs must have been broken off and not waited for.
    EXPECT_LT(ended.count(), 10.0);
}

// AddressSanitizer keeps freed memory aside for a while, so there the peak says nothing about
// what the sweep held at once.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeakShowsTheLookAhead = false;
#else
// Leaves out the upper limit of memory only. That the workers go on while the reader waits is
// checked in both kinds of build.
constexpr bool kPeakShowsTheLookAhead = true;
#endif

TEST(PidTraceSweep, WorkersGoOnWhileTheReaderWaitsWithinABoundedLookAhead) {
    // An ordinary condition and not #if, so the macro has to be defined in each build, as 0 or as
    // a value that counts as true. GTEST_SKIP leaves the test at once.
    if (PID_EXTENDED_MPFR) {
        // 700,000 runs, about 80 times slower in MPFR; the look-ahead is the same code in every
        // build, and this build is there for its numbers.
        GTEST_SKIP() << "the MPFR build computes the sweep's runs too slowly for this case";
    }
    // 1000 points of 700 summary lines, 80 KB each. While nobody reads the full pipe, the
    // workers compute the points after the one being written and keep their output, up to the
    // look-ahead in bytes: the memory grows by megabytes, and never without bound.
    constexpr long kGrowthKb = 16 * 1024;
    // The reader leaves the pipe full until the memory has been watched, and then reads the rest.
    // A growth of 16 MB is the output of about 200 points of 80 KB, far more than the four that
    // the jobs have in hand.
    const StalledReader r = RunWithStalledReader(
        {"--separator", ",", "--sweep", "Kp=0:1:1000", "--runs", "700", "--jobs", "4"}, kGrowthKb);
    // Measured from the memory in use when the pipe was full, so the program's own size does not
    // count.
    EXPECT_GE(r.MostWhileWaitingKb, r.FullPipeKb + kGrowthKb)
        << "the workers stopped while the reader waited";
    if (kPeakShowsTheLookAhead) {
        EXPECT_LT(r.PeakKb, r.FullPipeKb + 128 * 1024) << "the look-ahead is not bounded";
    }
    EXPECT_EQ(r.Outcome.Status, 0);
    EXPECT_EQ(r.Outcome.Err, "");
    // After the wait nothing may be lost: the header and 700 lines for each of the 1000 points.
    EXPECT_EQ(SplitLines(r.Outcome.Out).size(), 1u + 1000 * 700);
}

// Standard error without the progress lines a sweep shows on a terminal: each one is drawn after
// a carriage return and an erase to the end of the line, and erased the same way.
std::string WithoutProgress(std::string text) {
    // A carriage return and the terminal's erase to the end of the line, four bytes together. The
    // tests below look for the same four.
    const std::string wipe = "\r\x1b[K";
    // Takes the marks in pairs, the one that opens a progress line and the one that wipes it, and
    // erases both with what stands between. The search goes on at the same place, because the rest
    // has moved up. An opening mark, 50/50 points, a closing mark and a message leave the message
    // alone. Without a closing mark everything to the end goes.
    for (std::size_t at = text.find(wipe); at != std::string::npos; at = text.find(wipe, at)) {
        const std::size_t next = text.find(wipe, at + wipe.size());
        text.erase(at, next == std::string::npos ? std::string::npos : next + wipe.size() - at);
    }
    return text;
}

// The program repeats a wrong field text in its message. On a terminal an escape sequence in that
// text would be carried out, here one that clears the screen, so control characters are shown as
// codes there. A file gets the exact bytes.
TEST(PidTraceTerminal, ControlCharactersOfAFieldTextAreEscapedOnlyOnATerminal) {
    for (const bool sweep : {false, true}) {
        std::vector<std::string> args = {"--separator", ",", "Kp=\x1b[2J\xd0\xa4\n\x07"};
        if (sweep) {
            // Two points, each of which fails on the same Kp, so the message is expected twice.
            args.insert(args.end(), {"--sweep", "Ki=0:1:2"});
        }
        const std::string times = sweep ? "twice" : "once";
        const TraceOutcome terminal = RunPidTrace({args, "C.UTF-8", Output::File, false, true});
        EXPECT_EQ(terminal.Status, 1);
        // The escape, the line feed and the bell appear as \x1b, \x0a and \x07. The two bytes
        // between them are one Cyrillic letter and stay as they are: only control characters are
        // replaced, not all that lies outside ASCII.
        const std::string shown =
            "'\\x1b[2J\xd0\xa4\\x0a\\x07' is not a valid floating point value.\n";
        // The sweep draws its progress on the same terminal, so that has to be taken out before
        // the messages can be compared.
        EXPECT_EQ(WithoutProgress(terminal.Err), sweep ? shown + shown : shown) << times;
        const TraceOutcome file = RunPidTrace({args, "C.UTF-8", Output::File, false, false});
        const std::string exact = "'\x1b[2J\xd0\xa4\n\x07' is not a valid floating point value.\n";
        EXPECT_EQ(file.Err, sweep ? exact + exact : exact) << times;
    }
    // The literal is split after \x1b because the a that follows is a hexadecimal digit and would
    // be read as part of the escape. The case covers the other route to the terminal, the message
    // about a wrong command.
    const TraceOutcome usage = RunPidTrace({{"G\x1b"
                                             "ain=1"},
                                            "C.UTF-8",
                                            Output::File,
                                            false,
                                            true});
    EXPECT_EQ(usage.Err.rfind("pid-trace: unknown field 'G\\x1b"
                              "ain' (fields: ",
                              0),
              0u);
}

// A file that cannot be opened gives an empty string. The checks that read inside the text then
// throw, and the test fails there.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Width and height from a PNG file's header.
std::pair<unsigned, unsigned> PngSize(const std::string& png) {
    // Reads four bytes, the highest first, as PNG stores its numbers: 0, 0, 1 and 0x90 give 1 *
    // 256 + 144 = 400. The cast matters where char is signed, since 0x90 would otherwise become
    // negative and set all the higher bits.
    const auto word = [&](std::size_t at) {
        unsigned value = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            value = value << 8 | static_cast<unsigned char>(png.at(at + k));
        }
        return value;
    };
    // A PNG file begins with 8 bytes of signature, then 4 of length and 4 of chunk name, so the
    // width stands at 16 and the height at 20.
    return {word(16), word(20)};
}

TEST(PidTracePlot, PicturesHaveTheAskedSizeAndTheRegionalSeparatorInEveryNumber) {
    if (!PID_PICTURES) {
        GTEST_SKIP() << "this build of pid-trace has no picture output";
    }
    // An array and not a pointer to the literal, because mkdtemp writes the name it has chosen
    // over the six X.
    char dir[] = "/tmp/pid-trace-plot-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string png = std::string(dir) + "/chart.png", svg = std::string(dir) + "/map.svg";

    // Without a sweep the picture is a run's chart. The second command sweeps two fields and gives
    // a heat map, so both kinds of picture and both file formats are covered.
    EXPECT_EQ(Trace({"--separator", ",", "--plot", png, "--plot-size", "400x300"}).Status, 0);
    const std::string chart = ReadBytes(png);
    // The first byte of the signature is not a letter; the three after it spell PNG.
    EXPECT_EQ(chart.substr(1, 3), "PNG");
    EXPECT_EQ(PngSize(chart), std::make_pair(400u, 300u));

    const TraceOutcome map = Trace(
        {"--separator", ",", "--sweep", "Kp=0:2:5", "--sweep", "Kd=0,05:0,3:6", "--plot", svg});
    EXPECT_EQ(map.Status, 0);
    EXPECT_EQ(map.Err, "");
    const std::string picture = ReadBytes(svg);
    std::vector<std::string> texts;
    // In this SVG a text's opening tag ends with a line break, a space and >, and its words run up
    // to the next <. The three characters of the mark are skipped, so what is kept is the text
    // alone, in the order of the file.
    for (std::size_t at = picture.find("\n >"); at != std::string::npos;
         at = picture.find("\n >", at + 1)) {
        texts.push_back(picture.substr(at + 3, picture.find('<', at) - at - 3));
    }
    // The fields' names, and numbers from both axes: Kp runs from 0 to 2 in steps of 0,5 and Kd
    // from 0,05 to 0,3.
    for (const char* expected : {"Kp", "Kd", "0,5", "0,05", "0,3"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
    }
    EXPECT_EQ(texts[0], "iae of the last run over Kp and Kd");
    // Goes through all the texts, the colour scale's included, as one number with a point would be
    // enough to mix the two forms.
    for (const std::string& text : texts) {
        EXPECT_EQ(text.find('.'), std::string::npos) << text;
    }
    // The files have to go first, since rmdir removes only an empty folder.
    std::remove(png.c_str());
    std::remove(svg.c_str());
    rmdir(dir);
}

TEST(PidTraceTerminal, ProgressOfASweepShowsOnlyOnATerminal) {
    // One sweep is run twice, the only difference being whether standard error is a terminal.
    const std::vector<std::string> sweep = {"--separator", ",", "--sweep", "Kp=0:1:50"};
    const TraceOutcome terminal = RunPidTrace({sweep, "C.UTF-8", Output::File, false, true});
    EXPECT_EQ(terminal.Status, 0);
    // The last count must be shown in full, 50 of 50, even when the points are done quickly.
    EXPECT_NE(terminal.Err.find("\r\x1b[K50/50 points, "), std::string::npos) << terminal.Err;
    EXPECT_NE(terminal.Err.find(" s left"), std::string::npos);
    // The last four bytes are the wipe, so the shell's prompt does not land behind a left-over
    // progress line.
    EXPECT_EQ(terminal.Err.substr(terminal.Err.size() - 4), "\r\x1b[K") << "wiped at the end";
    const TraceOutcome file = RunPidTrace({sweep, "C.UTF-8", Output::File, false, false});
    EXPECT_EQ(file.Err, "");
    // Progress belongs to standard error; the lines on standard output are the same with it and
    // without it.
    EXPECT_EQ(file.Out, terminal.Out);
}

// The counts "done/total" of the progress lines in a terminal's standard error.
std::vector<std::pair<std::uint64_t, std::uint64_t>> ProgressCounts(const std::string& err) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> counts;
    const std::string wipe = "\r\x1b[K";
    // Cuts the text at the wipes and reads each piece between two of them. The end of one piece is
    // the start of the next, so the loop moves on by itself and ends when no wipe follows.
    for (std::size_t at = err.find(wipe); at != std::string::npos;) {
        const std::size_t from = at + wipe.size();
        at = err.find(wipe, from);
        // When no further wipe is found, at holds npos, which as a length means up to the end of
        // the text.
        std::istringstream line(err.substr(from, at == std::string::npos ? at : at - from));
        std::uint64_t done = 0, total = 0;
        char slash = 0;
        std::string points;
        // Accepts only a piece of the form 50/50 points, and passes over the empty pieces between
        // a wipe that closes and one that opens, as well as any message.
        if (line >> done >> slash >> total >> points && slash == '/' && points == "points,") {
            counts.emplace_back(done, total);
        }
    }
    return counts;
}

// Compares the total shown with the number of lines the shard has printed, so the test need not
// know how 50 points are divided by three.
TEST(PidTraceTerminal, ProgressOfAShardCountsItsOwnPoints) {
    for (const char* shard : {"1/3", "2/3", "3/3"}) {
        const TraceOutcome r = RunPidTrace(
            {{"--separator", ",", "--sweep", "Kp=0:1:50", "--shard", shard, "--jobs", "4"},
             "C.UTF-8",
             Output::File,
             false,
             true});
        EXPECT_EQ(r.Status, 0);
        // One run per point means one line per point, and the first shard has the header besides.
        std::uint64_t points = SplitLines(r.Out).size();
        points -= shard[0] == '1' ? 1 : 0; // the header
        const auto counts = ProgressCounts(r.Err);
        ASSERT_FALSE(counts.empty()) << shard << ": " << r.Err;
        for (std::size_t k = 0; k < counts.size(); ++k) {
            EXPECT_EQ(counts[k].second, points) << shard;
            EXPECT_LE(counts[k].first, points) << shard;
            // Four jobs finish points out of order, yet the count shown may only stay or grow.
            EXPECT_TRUE(k == 0 || counts[k - 1].first <= counts[k].first) << shard;
        }
        EXPECT_EQ(counts.back().first, points) << shard << ": the last line shows the shard done";
    }
}

// A progress line drawn between the lines on the terminal that shows them would break into them.
TEST(PidTraceTerminal, NoProgressWhenStandardOutputIsTheSameTerminal) {
    const std::vector<std::string> sweep = {"--separator", ",", "--sweep", "Kp=0:1:20"};
    // Both streams go to one terminal here, and what it received comes back in Err.
    const TraceOutcome shared = RunPidTrace({sweep, "C.UTF-8", Output::Terminal, false, true});
    EXPECT_EQ(shared.Status, 0);
    const TraceOutcome file = RunPidTrace({sweep, "C.UTF-8", Output::File, false, false});
    // Twenty points and the header. The number is checked so that the comparison below cannot be
    // one of two empty texts.
    ASSERT_EQ(SplitLines(file.Out).size(), 21u);
    // What the terminal got must be the lines of the file and nothing else, so not even a wipe may
    // have been sent.
    EXPECT_EQ(shared.Err, file.Out);
}

// Where no run of the box has the metric, there is nothing to tune: one line says so, no point
// is printed and the status is 1, whether the runs lack the figure or stop on an error.
TEST(PidTraceTune, SaysSoWhereNoRunHasTheMetric) {
    // Setpoint and start output are left at their defaults, which are equal. Kp=0:3:4 gives the
    // four points that the report has to name.
    const TraceOutcome na =
        Trace({"--separator", ",", "--sweep", "Kp=0:3:4", "--tune", "rise_time"});
    EXPECT_EQ(na.Status, 1);
    EXPECT_EQ(na.Out, "") << "the start output is the setpoint: a step of 0 has no rise";
    const std::vector<std::string> naReport = SplitLines(na.Err);
    ASSERT_FALSE(naReport.empty());
    // Only the last line of the report is compared, as others may come before it.
    EXPECT_EQ(naReport.back(), "pid-trace: no run in the box has rise_time (4 points tried, 0 of "
                               "them stopped on an error): nothing to tune");

    // An error of the order of 1E10 times a Kp of 1E300 is about 1E310, beyond the largest double
    // of about 1.8E308, so the runs stop on an overflow at all three grid points.
    const TraceOutcome stopped = Trace({"--separator", ",", "Setpoint=1E10", "--sweep",
                                        "Kp=1E300:1E301:3", "--tune", "iae", "--jobs", "2"});
    EXPECT_EQ(stopped.Status, 1);
    EXPECT_EQ(stopped.Out, "");
    const std::vector<std::string> report = SplitLines(stopped.Err);
    ASSERT_EQ(report.size(), 2u) << stopped.Err;
    // The first line has the form: N runs (3 grid points, M points of the optimiser. The 7 skips
    // the words before the grid's count, and the 2 the comma and space before M, where std::stoull
    // stops at the first character that is no digit. The points tried are then 3 and M, whatever
    // the optimiser took.
    const std::string tried = report[0].substr(report[0].find(" runs (") + 7);
    const std::string points = std::to_string(3 + std::stoull(tried.substr(tried.find(", ") + 2)));
    EXPECT_EQ(report[1], "pid-trace: no run in the box has iae (" + points + " points tried, " +
                             points + " of them stopped on an error): nothing to tune");
}

// A time counts whole steps: flat between them, it is searched on the grid alone, whose first
// best point is the answer, as a sweep of the same box shows it.
TEST(PidTraceTune, SearchesAStepValuedMetricOnTheGrid) {
    // The box has 7 * 7 * 3 = 147 points, the number the report must give both as runs and as grid
    // points.
    const std::vector<std::string> box = {"--separator",
                                          ",",
                                          "InitialOutput=0",
                                          "Setpoint=5",
                                          "ErrorMax=1E9",
                                          "ErrorMin=-1E9",
                                          "OutputBound=1000",
                                          "--settle",
                                          "0,1",
                                          "--sweep",
                                          "Kp=-6:0:7",
                                          "--sweep",
                                          "Ki=-30:0:7",
                                          "--sweep",
                                          "Kd=0:0,4:3"};
    std::vector<std::string> tune = box;
    tune.insert(tune.end(), {"--tune", "settling_time"});
    const TraceOutcome tuned = Trace(tune);
    EXPECT_EQ(tuned.Status, 0) << tuned.Err;
    const std::vector<std::string> report = SplitLines(tuned.Err);
    ASSERT_GE(report.size(), 2u);
    EXPECT_EQ(report[0], "pid-trace: the search took 147 runs (147 grid points, 0 points of the "
                         "optimiser, 1 per point)");
    EXPECT_EQ(report[1], "pid-trace: settling_time counts whole steps of 0.1 s and is flat "
                         "between them, where a local search stalls: searched on the grid alone "
                         "(a finer grid searches finer)");
    // Searches the plain sweep for the expected answer: three swept texts move settling_time from
    // column 10 to 13. Because of the strict comparison the first of several equal times stays,
    // which is the rule for the tuned point as well. NA is passed over, as std::stod would throw
    // on it.
    const std::vector<std::string> sweep = SplitLines(Trace(box).Out);
    std::string best;
    double least = HUGE_VAL;
    for (std::size_t line = 1; line < sweep.size(); ++line) {
        const std::string settling = Columns(sweep[line]).at(13);
        if (settling != "NA" && std::stod(settling) < least) {
            least = std::stod(settling);
            best = sweep[line];
        }
    }
    ASSERT_FALSE(best.empty()) << "some runs of the box settle";
    // The whole line is compared, so the tuned point must be that very one and not another with
    // the same time.
    EXPECT_EQ(SplitLines(tuned.Out).at(1), best);
}

// After the best point: which tuned values sit on an edge of their box, and the metric 1 % to
// each side of every tuned value, each side the run of the texts shown.
TEST(PidTraceTune, ReportsEdgesAndTheMetricOnePercentAside) {
    const TraceOutcome tuned =
        Trace({"--separator", ",", "--sweep", "Kp=0:3:4", "--sweep", "Ki=0:2:3", "--sweep",
               "Kd=0:0,5:3", "Setpoint=7", "--tune", "itae", "--seed", "7"});
    EXPECT_EQ(tuned.Status, 0);
    const std::vector<std::string> report = SplitLines(tuned.Err);
    // One line about the search and two for each of the three fields, the edge and the probes. The
    // number holds only while all three values lie on an edge of their range, as they do for this
    // setpoint.
    ASSERT_EQ(report.size(), 7u) << tuned.Err;
    const std::vector<std::string> best = Columns(SplitLines(tuned.Out).at(1));
    // Ensures that the best point has Kp and Ki where the messages below say they are: 0 is the
    // bottom of 0 to 3, and 2 the top of 0 to 2.
    EXPECT_EQ(best[0], "0");
    EXPECT_EQ(best[1], "2");
    EXPECT_EQ(report[1], "pid-trace: Kp is at the bottom of its range: widen it");
    EXPECT_EQ(report[3], "pid-trace: Ki is at the top of its range: widen it");
    EXPECT_EQ(report[5], "pid-trace: Kd is at the bottom of its range: widen it");
    // One percent of 0 is no step: the probes of a tuned 0 lie 1 % of the range aside.
    EXPECT_EQ(report[2].rfind("pid-trace: itae at Kp -1 % of its range (-0,03): ", 0), 0u)
        << report[2];
    EXPECT_NE(report[2].find(", at +1 % of its range (0,03): "), std::string::npos) << report[2];
    EXPECT_EQ(report[6].rfind("pid-trace: itae at Kd -1 % of its range (-0,005): ", 0), 0u)
        << report[6];
    // Ki's neighbours, typed in, give the figures the report names.
    const std::string line = report[4];
    // Ki is 2, so its neighbours are 2 - 0,02 = 1,98 and 2 + 0,02 = 2,02, the second one above the
    // top of the range.
    const std::string prefix = "pid-trace: itae at Ki -1 % (1,98): ";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    const std::size_t above = line.find(", at +1 % (2,02): ");
    ASSERT_NE(above, std::string::npos) << line;
    // Cuts the two figures out of the line: the first lies between the prefix and the second
    // probe's words, the other behind those words, which are 18 characters long. Each is paired
    // with the Ki it belongs to.
    for (const auto& [ki, figure] :
         {std::pair(std::string("1,98"), line.substr(prefix.size(), above - prefix.size())),
          std::pair(std::string("2,02"), line.substr(above + 18))}) {
        // The other fields stay at the tuned point, so only Ki differs from it, and column 5 of
        // the summary is the itae that was reported.
        const TraceOutcome typed = Trace(
            {"--separator", ",", "--summary", "Setpoint=7", "Kp=0", "Ki=" + ki, "Kd=" + best[2]});
        EXPECT_EQ(Columns(SplitLines(typed.Out).at(1))[5], figure) << "Ki " << ki;
    }
}

// A log scale has no place for a metric of 0: the picture is refused, with where the value lies,
// and nothing is written; the summary lines are.
TEST(PidTracePlot, LogScaleRefusesValuesOfZeroOrLess) {
    if (!PID_PICTURES) {
        GTEST_SKIP() << "no picture output in this build";
    }
    char dir[] = "/tmp/pid-trace-log-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string png = std::string(dir) + "/map.png";
    // The output 10 sin(...) never reaches a setpoint of 12 or 14: no overshoot anywhere.
    const TraceOutcome r =
        Trace({"--separator", ",", "--sweep", "Kp=3:0,5:2", "--sweep", "Setpoint=12:14:2",
               "InitialOutput=0", "--tune", "overshoot", "--plot", png, "--plot-scale", "log"});
    // The command was valid and its lines were written, so neither 2 nor 3 applies, but the
    // missing picture still has to show in the status.
    EXPECT_EQ(r.Status, 1);
    const std::vector<std::string> report = SplitLines(r.Err);
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.back(), "pid-trace: --plot-scale log cannot show overshoot 0 at Kp 3, "
                             "Setpoint 12: a log scale has no place for values of 0 or less");
    // The header and the tuned point.
    EXPECT_EQ(SplitLines(r.Out).size(), 2u) << "the tuned point is printed";
    EXPECT_FALSE(std::ifstream(png).good());
    // rmdir fails on a folder that holds anything, so this finds a temporary or half-written file
    // under another name too, which the check before it would miss.
    EXPECT_EQ(rmdir(dir), 0) << "nothing left in the folder";
}

// The fields, their start texts and --version are checked with the step lines' tests.
TEST(PidTraceHelp, ListsTheExploringOptionsAndEveryColumn) {
    // Help that was asked for goes to standard output with status 0. After a wrong command the
    // usage line goes to standard error, with status 2.
    const TraceOutcome help = Trace({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_EQ(help.Err, "");
    EXPECT_EQ(help.Out.rfind("Usage: pid-trace [OPTIONS] [NAME=TEXT...]\n", 0), 0u);
    // The blanks around a column's name make the search find its entry in the list and not the
    // word in a sentence. They also keep overshoot from being found in overshoot_pct.
    for (const char* expected : {"--summary",
                                 "--settle F",
                                 "--sweep NAME=FROM:TO:COUNT",
                                 "--jobs N",
                                 "--shard K/N",
                                 "--tune [METRIC]",
                                 "--seed N",
                                 "--plot FILE",
                                 "--plot-size WxH",
                                 "--plot-look explorer|window",
                                 "  run  ",
                                 "  steps  ",
                                 "  stopped  ",
                                 "  iae  ",
                                 "  ise  ",
                                 "  itae  ",
                                 "  overshoot  ",
                                 "--settle-abs X",
                                 "--tail N",
                                 "  rise_time  ",
                                 "  peak_time  ",
                                 "  overshoot_pct  ",
                                 "  settling_time  ",
                                 "  steady_state_error  ",
                                 "  saturated_steps  ",
                                 "  band_steps  ",
                                 "  final_error  ",
                                 "  output_text  "}) {
        EXPECT_NE(help.Out.find(expected), std::string::npos) << expected;
    }
}

} // namespace
