// SPDX-License-Identifier: MIT
#include "tests/tools/PidTraceProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Result {
    int Status;
    std::vector<std::string> Out;
    std::vector<std::string> Err;
};

// The lines pid-trace writes for the given arguments under the given locale.
Result RunTrace(const std::vector<std::string>& args, const std::string& locale = "C.UTF-8") {
    // The two values fill Args and Locale; the other members keep their defaults, so both outputs
    // go to files. Of how the process ended only the status is passed on, where a kill by a signal
    // shows as -1.
    const TraceOutcome outcome = RunPidTrace({args, locale});
    return {outcome.Status, SplitLines(outcome.Out), SplitLines(outcome.Err)};
}

const char* const kHeader =
    "run\tstep\terror\terror_sum\tu_unbounded\tu\toutput\terror_text\toutput_text";

TEST(PidTrace, DefaultRunsMatchTheWindowFromStartUp) {
    const Result r = RunTrace({"--separator", ",", "--runs", "2"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_TRUE(r.Err.empty());
    // The header and 100 steps for each of the two runs.
    ASSERT_EQ(r.Out.size(), 201u);
    EXPECT_EQ(r.Out[0], kHeader);
    EXPECT_EQ(r.Out[1], "1\t1\t0\t0\t0\t0\t0.2499739591471233\t0\t0,249973959147123");
    EXPECT_EQ(r.Out[64], "1\t64\t4.437480138008709e-06\t7.073014164241773\t0.20881393036281107\t"
                         "0.20881393036281107\t9.997124138476229\t4,43748013800871E-6\t"
                         "9,99712413847623");
    EXPECT_EQ(Columns(r.Out[100])[8], "6,63603898316085");
    const std::vector<std::string> second = Columns(r.Out[101]);
    EXPECT_EQ(second[0], "2");
    EXPECT_EQ(second[1], "1");
    // Run 2 goes on from the output that run 1 ended with: 10 - 6,63603898316085 =
    // 3,36396101683915, where 10 is the default Setpoint.
    EXPECT_EQ(second[7], "3,36396101683915");
    // Every value reads back to the double that was stored.
    EXPECT_EQ(std::strtod(second[5].c_str(), nullptr), 0x1.ae96464c2be8ep+2);
}

TEST(PidTrace, OutputIsTheSameUnderADecimalCommaLocale) {
    const Result c = RunTrace({"--separator", ",", "--runs", "2"}, "C.UTF-8");
    // No --separator here, so the comma has to come from the locale.
    const Result ru = RunTrace({"--runs", "2"}, "ru_RU.UTF-8");
    EXPECT_EQ(ru.Status, 0);
    EXPECT_EQ(ru.Out, c.Out);
}

TEST(PidTrace, PointSeparatorReportsTheDefaultTexts) {
    const Result r = RunTrace({"--runs", "2"}, "C.UTF-8");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, std::vector<std::string>{kHeader});
    // Two runs, three messages: '10,0' is reported once, and '1,2', the default of ErrorMax, once
    // for each run.
    EXPECT_EQ(r.Err, (std::vector<std::string>{"'10,0' is not a valid floating point value.",
                                               "'1,2' is not a valid floating point value.",
                                               "'1,2' is not a valid floating point value."}));
}

TEST(PidTrace, FailingStartUpTextKeepsZeroAndRunsOn) {
    const Result r = RunTrace({"--separator", ",", "InitialOutput= 1 0"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, std::vector<std::string>{"' 1 0' is not a valid floating point value."});
    ASSERT_EQ(r.Out.size(), 101u);
    // The output stayed 0 after the failed text, so the first error is the whole Setpoint, 10 - 0
    // = 10.
    EXPECT_EQ(Columns(r.Out[1])[7], "10");
}

TEST(PidTrace, FieldsAndSeparatorFromTheCommandLine) {
    const Result r = RunTrace({"--separator", ".", "ErrorMax=1.2", "ErrorMin=-1.2", "Ki=0.3",
                               "Kd=0.1", "OutputBound=10.0", "InitialOutput=10.0"});
    const Result defaults = RunTrace({"--separator", ","});
    EXPECT_EQ(r.Status, 0);
    ASSERT_EQ(r.Out.size(), 101u);
    for (std::size_t line = 1; line < r.Out.size(); ++line) {
        const std::vector<std::string> a = Columns(r.Out[line]), b = Columns(defaults.Out[line]);
        // Columns 0 to 6 are compared because they print numbers with a point under either
        // separator; the two text columns follow the separator and differ.
        EXPECT_EQ(std::vector<std::string>(a.begin(), a.begin() + 7),
                  std::vector<std::string>(b.begin(), b.begin() + 7));
    }
    EXPECT_EQ(Columns(r.Out[1])[8], "0.249973959147123");
}

TEST(PidTrace, FailingRunsKeepTheirCompletedStepsAndTheNextRunFollows) {
    const Result r =
        RunTrace({"--separator", ",", "--runs", "2", "Setpoint=1E308", "ErrorMax=1,7E308",
                  "ErrorMin=-1", "Ki=0", "Kd=0", "InitialOutput=0"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err,
              (std::vector<std::string>{"Floating point overflow.", "Floating point overflow."}));
    // One step completes in each run, which with the header makes 3 lines. 1E308 still fits a
    // double, whose largest value is about 1,8E308, but twice that does not.
    ASSERT_EQ(r.Out.size(), 3u);
    EXPECT_EQ(Columns(r.Out[1])[0], "1");
    EXPECT_EQ(Columns(r.Out[2])[0], "2");
}

TEST(PidTrace, BadFieldStopsEachRunBeforeAnyStep) {
    const Result r = RunTrace({"--separator", ",", "--runs", "2", "Kp=<b>1</b>", "ErrorMax=x"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, std::vector<std::string>{kHeader});
    // Kp holds no plain number either, yet the messages name only the text of ErrorMax, one for
    // each run.
    EXPECT_EQ(r.Err, (std::vector<std::string>{"'x' is not a valid floating point value.",
                                               "'x' is not a valid floating point value."}));
}

TEST(PidTrace, NoRunsPrintOnlyTheHeader) {
    const Result none = RunTrace({"--runs", "0", "--separator", ","});
    EXPECT_EQ(none.Status, 0);
    EXPECT_EQ(none.Out, std::vector<std::string>{kHeader});
}

TEST(PidTrace, HelpListsEveryOptionAndFieldWithItsDefaultOnStandardOutput) {
    const Result r = RunTrace({"--runs", "3", "--help"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_TRUE(r.Err.empty());
    ASSERT_FALSE(r.Out.empty());
    EXPECT_EQ(r.Out[0].rfind("Usage: pid-trace", 0), 0u) << r.Out[0];
    std::string help;
    for (const std::string& line : r.Out) {
        help += line + '\n';
    }
    // The names are padded to 18 characters, so the search also checks the alignment: "Kp" takes
    // 16 blanks, "NaturalFrequency" 2.
    for (const char* expected : {"--runs N",
                                 "--separator C",
                                 "--help",
                                 "--version",
                                 "ErrorMax          \"1,2\"",
                                 "ErrorMin          \"-1,2\"",
                                 "Kp                \"1\"",
                                 "Ki                \"0,3\"",
                                 "Kd                \"0,1\"",
                                 "Setpoint          \"10\"",
                                 "OutputBound       \"10,0\"",
                                 "InitialOutput     \"10,0\"",
                                 "Process           \"sine\"",
                                 "Gain              \"1\"",
                                 "TimeConstant      \"1\"",
                                 "Damping           \"1\"",
                                 "NaturalFrequency  \"1\"",
                                 "DeadTime          \"1\"",
                                 "Disturbance       \"0\"",
                                 "DisturbanceStep   \"50\"",
                                 "SetpointStep      \"0\"",
                                 "Setpoint2         \"10\""}) {
        EXPECT_NE(help.find(expected), std::string::npos) << expected;
    }
}

TEST(PidTrace, VersionIsTheProjectVersion) {
    const Result r = RunTrace({"--version"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_TRUE(r.Err.empty());
    // PID_VERSION has to be a string literal, which the compiler joins to the text before it.
    EXPECT_EQ(r.Out, std::vector<std::string>{"pid-trace " PID_VERSION});
}

} // namespace
