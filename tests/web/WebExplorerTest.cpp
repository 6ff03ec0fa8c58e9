// SPDX-License-Identifier: MIT
#include "web/engine/WebExplorer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What a shell command prints on standard output, with pid-trace standing for the program built.
std::string Output(const std::string& command) {
    const std::string prefix = "pid-trace ";
    EXPECT_EQ(command.rfind(prefix, 0), 0u) << command;
    const std::string line = PID_TRACE_PATH " " + command.substr(prefix.size()) + " 2>/dev/null";
    std::FILE* pipe = ::popen(line.c_str(), "r");
    std::string out;
    std::array<char, 65536> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
        out.append(buffer.data(), n);
    }
    ::pclose(pipe);
    return out;
}

// The string member `name` of a flat JSON object, unescaped as far as these tests need.
std::string Member(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\":\"";
    const std::size_t start = json.find(key);
    EXPECT_NE(start, std::string::npos) << name;
    std::string value;
    for (std::size_t i = start + key.size(); i < json.size() && json[i] != '"'; ++i) {
        if (json[i] == '\\') {
            const char escaped = json[++i];
            if (escaped == 'u') {
                value += static_cast<char>(std::stoi(json.substr(i + 1, 4), nullptr, 16));
                i += 4;
            } else {
                value += escaped;
            }
        } else {
            value += json[i];
        }
    }
    return value;
}

constexpr int kKp = 2, kKi = 3, kKd = 4, kSetpoint = 5, kOutputBound = 6, kInitialOutput = 7;

struct RunCase {
    const char* Name;
    const char* Separator;
    std::array<const char*, 7> Texts; // by field; nullptr keeps the start text
    int Presses;
};

class RunLinesTest : public testing::TestWithParam<RunCase> {};

// The lines the page exports are the bytes of the command it copies, whatever the texts.
TEST_P(RunLinesTest, EqualWhatTheCopiedCommandPrints) {
    const RunCase& c = GetParam();
    WebExplorer explorer(c.Separator);
    for (int field = 0; field < 7; ++field) {
        if (c.Texts[field] != nullptr) {
            explorer.SetText(field, c.Texts[field]);
        }
    }
    explorer.SetPresses(c.Presses);
    const std::string command = Member(explorer.View(), "command");
    EXPECT_EQ(explorer.RunLines(), Output(command)) << command;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RunLinesTest,
    testing::Values(
        RunCase{"StartTexts", ",", {}, 1},
        RunCase{
            "ThreePresses", ",", {nullptr, nullptr, "1,7", "0,05", nullptr, nullptr, nullptr}, 3},
        RunCase{"PointSeparator", ".", {"1.2", "-1.2", "2.5", "0.1", "0", "7", "10"}, 2},
        RunCase{"StopsOnABadText",
                ",",
                {nullptr, nullptr, nullptr, "x y'", nullptr, nullptr, nullptr},
                2},
        RunCase{
            "Overflow", ",", {nullptr, nullptr, "1E300", "1E300", nullptr, nullptr, nullptr}, 1}),
    [](const testing::TestParamInfo<RunCase>& info) { return info.param.Name; });

TEST(WebExplorer, ShowsTheWindowsMessageBesideABadField) {
    WebExplorer explorer(",");
    explorer.SetText(kKp, "1.5");
    const std::string view = explorer.View();
    EXPECT_NE(view.find("\"'1.5' is not a valid floating point value.\""), std::string::npos);
    explorer.SetText(kSetpoint, "1E309");
    EXPECT_NE(explorer.View().find("\"Floating point overflow.\""), std::string::npos);
}

TEST(WebExplorer, IgnoresFieldsAndSlidersThatDoNotExist) {
    WebExplorer explorer(",");
    const std::string before = explorer.View();
    explorer.SetText(-1, "5");
    explorer.SetText(static_cast<int>(kFieldInputCount), "5");
    explorer.MoveSlider(kOutputBound, 10);
    explorer.MoveSlider(kInitialOutput, 10);
    explorer.MoveSlider(99, 10);
    explorer.SetRange(0, "0", "1");
    EXPECT_EQ(explorer.View(), before);
}

// The page's eighth field is the initial output, apart from the output bound, as pid-trace has it.
TEST(WebExplorer, TheInitialOutputIsAFieldOfItsOwn) {
    WebExplorer explorer(",");
    explorer.SetText(kInitialOutput, "2,5");
    const std::string view = explorer.View();
    EXPECT_NE(
        view.find(
            "\"texts\":[\"1,2\",\"-1,2\",\"-1\",\"-10\",\"0\",\"5\",\"100\",\"2,5\",\"sine\","),
        std::string::npos);
    EXPECT_NE(view.find("OutputBound=100 InitialOutput=2,5\""), std::string::npos);
    explorer.SetText(kInitialOutput, "x");
    EXPECT_NE(explorer.View().find("\"errors\":[null,null,null,null,null,null,null,"
                                   "\"'x' is not a valid floating point value.\",null,"),
              std::string::npos);
}

constexpr int kProcess = 8, kTimeConstant = 10, kDamping = 11, kDisturbance = 14;

// The scenario's fields follow the window's: a process by its name with its parameters, whose
// lines are the copied command's, and the load; the view says which fields the process reads,
// its equation from the table pid-trace's help prints, and the captions to translate.
TEST(WebExplorer, TakesTheProcessAndTheScenarioAsTexts) {
    WebExplorer explorer(",");
    explorer.SetText(kProcess, "lag1");
    explorer.SetText(kTimeConstant, "2");
    explorer.SetText(kDamping, "0,5");
    explorer.SetText(kDisturbance, "-1");
    const std::string view = explorer.View();
    const std::string command = Member(view, "command");
    EXPECT_NE(command.find(" Process=lag1 TimeConstant=2 Disturbance=-1"), std::string::npos)
        << command;
    EXPECT_EQ(command.find("Damping"), std::string::npos) << command;
    EXPECT_EQ(explorer.RunLines(), Output(command)) << command;
    EXPECT_EQ(Member(view, "equation"), "y_(k+1) = a y_k + b v_k");
    EXPECT_NE(view.find("\"process\":1,"), std::string::npos);
    EXPECT_NE(view.find("\"processes\":[\"sine\",\"lag1\",\"lag2\",\"fopdt\",\"integrator\"]"),
              std::string::npos);
    EXPECT_NE(view.find("\"reads\":[true,true,true,true,true,true,true,true,true,"
                        "true,true,false,false,false,true,true,true,true,true,true,true]"),
              std::string::npos);
    EXPECT_NE(view.find("\"Постоянная времени τ, с\",\"Демпфирование ζ\""), std::string::npos);
    EXPECT_NE(view.find("\"figures\":[\"Выполнено шагов\","), std::string::npos);
    explorer.SetText(kProcess, "lag3");
    EXPECT_NE(explorer.View().find("\"process\":null,\"equation\":\"\""), std::string::npos);
    EXPECT_NE(explorer.View().find("unknown process 'lag3'"), std::string::npos);
}

TEST(WebExplorer, ASliderWritesItsFieldAndReruns) {
    WebExplorer explorer(",");
    explorer.SetRange(kKi, "0", "2");
    explorer.MoveSlider(kKi, 250);
    EXPECT_NE(explorer.View().find("\"texts\":[\"1,2\",\"-1,2\",\"-1\",\"0,5\""),
              std::string::npos);
}

constexpr int kNaturalFrequency = 12, kNoise = 18, kNoiseSeed = 19;
constexpr int kSetpointStep = 16, kSetpoint2 = 17;

// The process's sliders and the load's are sliders as the gains' are, by their field numbers: a
// move writes the field and the range reads as typed; the view lists them after the gains'.
TEST(WebExplorer, TheProcessSlidersWriteTheirFields) {
    WebExplorer explorer(",");
    const std::string view = explorer.View();
    for (const int field : {kTimeConstant, kDamping, kNaturalFrequency, kDisturbance}) {
        EXPECT_NE(view.find("{\"field\":" + std::to_string(field) + ",\"fromText\":"),
                  std::string::npos)
            << field;
    }
    explorer.SetText(kProcess, "lag2");
    explorer.SetRange(kDamping, "0", "0,8");
    explorer.MoveSlider(kDamping, 250);
    explorer.MoveSlider(kDisturbance, 750);
    const std::string moved = explorer.View();
    EXPECT_NE(moved.find("\"lag2\",\"1\",\"1\",\"0,2\",\"1\",\"1\",\"5\","), std::string::npos)
        << moved;
    EXPECT_NE(moved.find("{\"field\":11,\"fromText\":\"0\",\"toText\":\"0,8\",\"error\":null,"
                         "\"position\":250}"),
              std::string::npos);
    EXPECT_NE(Member(moved, "command").find(" Process=lag2 Damping=0,2 Disturbance=5"),
              std::string::npos);
}

// The noise's texts reach the command, and the lines the page exports have the noise column
// pid-trace prints for it.
TEST(WebExplorer, TheNoisesLinesAreTheCopiedCommands) {
    WebExplorer explorer(",");
    explorer.SetText(kNoise, "0,4");
    explorer.SetText(kNoiseSeed, "3");
    const std::string command = Member(explorer.View(), "command");
    EXPECT_NE(command.find(" Noise=0,4 NoiseSeed=3"), std::string::npos) << command;
    const std::string lines = explorer.RunLines();
    EXPECT_EQ(
        lines.substr(0, lines.find('\n')),
        "run\tstep\terror\terror_sum\tu_unbounded\tu\toutput\terror_text\toutput_text\tnoise");
    EXPECT_EQ(lines, Output(command)) << command;
}

// The curves carry the setpoint of each step as a staircase, and with noise the output the
// regulator measured, y_(k-1) + n_k: what the step lines print as the output before each step and
// its noise.
TEST(WebExplorer, TheCurvesCarryTheSetpointsAndWithNoiseTheMeasuredOutput) {
    const WebChartWindow whole{0.0, 10.0, 600.0};
    WebExplorer explorer(",");
    explorer.SetText(kSetpoint, "3");
    explorer.SetText(kSetpointStep, "4");
    explorer.SetText(kSetpoint2, "-2");
    EXPECT_NE(explorer.View().find("\"measured\":false"), std::string::npos);
    EXPECT_FALSE(explorer.Curves(whole).Measured);
    // Step 4 is the first taken against the second setpoint: the jump lies at its start.
    EXPECT_EQ(explorer.Curves(whole).Setpoint,
              (std::vector<double>{0.0, 3.0, 0.3, 3.0, 0.3, -2.0, 10.0, -2.0}));
    explorer.SetText(kNoise, "0,4");
    EXPECT_NE(explorer.View().find("\"measured\":true"), std::string::npos);
    const WebCurves noisy = explorer.Curves(whole);
    ASSERT_TRUE(noisy.Measured);
    EXPECT_EQ(noisy.Measured->size(), 2 * 100u);
}

constexpr int kSteps = 20;

// The bits of every value a curve's points carry, and their times.
std::vector<std::uint64_t> Bits(const WebChartPoints& points) {
    std::vector<std::uint64_t> bits;
    for (const double value : points) {
        bits.push_back(std::bit_cast<std::uint64_t>(value));
    }
    return bits;
}

// A long run leaves the engine through each pixel column's first, lowest, highest and last
// point: in every column the same extremes as the full run, so the chart draws the same strokes;
// a window over a few steps (a zoom) carries every point there, bit for bit, and one on each side.
TEST(WebExplorer, LongCurvesComeReducedToTheColumnsOfTheirWindow) {
    WebExplorer explorer(",");
    explorer.SetText(kSteps, "200000");
    explorer.SetText(kKp, "1,7");
    explorer.SetText(kKi, "0,05");
    constexpr double kColumns = 600.0;
    const WebCurves whole = explorer.Curves({0.0, 20000.0, kColumns});
    ASSERT_TRUE(whole.Series[3]);
    const WebChartPoints& output = *whole.Series[3];
    EXPECT_LE(output.size(), 2 * 4 * static_cast<std::size_t>(kColumns));
    EXPECT_GE(output.size(), 2 * static_cast<std::size_t>(kColumns));
    std::vector<double> low(600, INFINITY), high(600, -INFINITY);
    for (int j = 0; j < 200000; ++j) {
        const double value = explorer.ShownValue(3, j);
        const auto column =
            static_cast<std::size_t>(std::floor((j + 1) / 10.0 * kColumns / 20000.0));
        if (column < low.size()) {
            low[column] = std::min(low[column], value);
            high[column] = std::max(high[column], value);
        }
    }
    std::vector<double> keptLow(600, INFINITY), keptHigh(600, -INFINITY);
    for (std::size_t i = 0; i < output.size(); i += 2) {
        const double time = output[i];
        const auto j = static_cast<int>(std::lround(time * 10.0)) - 1;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(output[i + 1]),
                  std::bit_cast<std::uint64_t>(explorer.ShownValue(3, j)));
        const auto column = static_cast<std::size_t>(std::floor(time * kColumns / 20000.0));
        if (column < keptLow.size()) {
            keptLow[column] = std::min(keptLow[column], output[i + 1]);
            keptHigh[column] = std::max(keptHigh[column], output[i + 1]);
        }
    }
    EXPECT_EQ(Bits(keptLow), Bits(low));
    EXPECT_EQ(Bits(keptHigh), Bits(high));

    // Steps 1001 .. 1100 lie at 100.1 .. 110 s; the window holds them and step 1000 and 1101.
    const WebCurves zoomed = explorer.Curves({100.05, 110.0, kColumns});
    ASSERT_TRUE(zoomed.Series[3]);
    WebChartPoints expected;
    for (int j = 999; j <= 1100; ++j) {
        expected.push_back((j + 1) / 10.0);
        expected.push_back(explorer.ShownValue(3, j));
    }
    EXPECT_EQ(Bits(*zoomed.Series[3]), Bits(expected));
}

// A window no chart spans (empty, reversed, without columns or not a number) gives no points,
// whatever the page passes.
TEST(WebExplorer, AWindowWithoutExtentGivesNoPoints) {
    WebExplorer explorer(",");
    explorer.SetText(kSetpointStep, "4");
    explorer.SetText(kNoise, "0,4");
    ASSERT_TRUE(explorer.Pin(true));
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    for (const WebChartWindow& window :
         {WebChartWindow{5.0, 5.0, 600.0}, WebChartWindow{6.0, 5.0, 600.0},
          WebChartWindow{0.0, 10.0, 0.0}, WebChartWindow{0.0, 10.0, kNaN},
          WebChartWindow{kNaN, 10.0, 600.0}, WebChartWindow{0.0, kInfinity, 600.0},
          WebChartWindow{-kInfinity, 10.0, 600.0}}) {
        const WebCurves curves = explorer.Curves(window);
        EXPECT_TRUE(curves.Series[3] && curves.Series[3]->empty());
        EXPECT_TRUE(curves.Setpoint.empty());
        EXPECT_TRUE(curves.Measured && curves.Measured->empty());
        ASSERT_EQ(curves.Pins.size(), 1u);
        EXPECT_TRUE(curves.Pins[0].Output.empty());
        EXPECT_TRUE(curves.Pins[0].Regulator && curves.Pins[0].Regulator->empty());
    }
}

// Entries the shown run does not have read as NaN, never outside its traces.
TEST(WebExplorer, AShownValueOutsideTheRunIsNaN) {
    WebExplorer explorer(",");
    EXPECT_FALSE(std::isnan(explorer.ShownValue(3, 99)));
    for (const auto& [series, entry] : {std::pair{3, 100}, std::pair{3, -1}, std::pair{0, 0},
                                        std::pair{4, 0}, std::pair{-1, 0}}) {
        EXPECT_TRUE(std::isnan(explorer.ShownValue(series, entry))) << series << ' ' << entry;
    }
}

// The shown figures name their row: the load's three only while the run has a load.
TEST(WebExplorer, TheLoadsFiguresComeWithALoad) {
    WebExplorer explorer(",");
    EXPECT_NE(explorer.View().find("{\"figure\":12,"), std::string::npos);
    EXPECT_EQ(explorer.View().find("{\"figure\":13,"), std::string::npos);
    explorer.SetText(kDisturbance, "2");
    const std::string view = explorer.View();
    EXPECT_NE(view.find("{\"figure\":13,"), std::string::npos);
    EXPECT_NE(view.find("{\"figure\":15,"), std::string::npos);
    EXPECT_NE(view.find("\"Пик отклонения от возмущения\""), std::string::npos);
}

// The map's lines, point by point in shares as the workers compute them, are pid-trace's
// sweep output; the plan's command is the one that prints them.
TEST(WebExplorer, MapSharesTogetherArePidTraceSweepOutput) {
    WebExplorer explorer(",");
    explorer.SetText(kKd, "0,2");
    explorer.SetPresses(2);
    const WebMapSide across{"Kp", "0", "3", 4};
    const WebMapSide up{"Ki", "0,1", "2", 5};
    const std::string plan = explorer.MapPlan(across, up, "itae");
    ASSERT_NE(plan.find("\"problem\":null,\"points\":20"), std::string::npos) << plan;
    EXPECT_NE(plan.find("\"across\":[\"0\",\"1\",\"2\",\"3\"]"), std::string::npos) << plan;
    std::string lines = Member(plan, "header");
    for (const auto& [begin, end] : {std::pair{0, 7}, std::pair{7, 8}, std::pair{8, 20}}) {
        lines += explorer.MapLines(across, up, "itae", begin, end);
    }
    EXPECT_EQ(lines, Output(Member(plan, "command")));
}

// A map of the load's peak over the load's size and Kp: each value is the load_peak pid-trace
// --sweep prints for the plan's command, missing (NA) where there is no load.
TEST(WebExplorer, AMapOfTheLoadsPeakIsPidTracesSweep) {
    WebExplorer explorer(",");
    const WebMapSide across{"Disturbance", "0", "2", 3};
    const WebMapSide up{"Kp", "-1", "0", 2};
    const std::string plan = explorer.MapPlan(across, up, "load_peak");
    ASSERT_NE(plan.find("\"problem\":null,\"points\":6"), std::string::npos) << plan;
    std::istringstream printed(Output(Member(plan, "command") + " --summary"));
    std::string line;
    std::getline(printed, line);
    const std::size_t column = static_cast<std::size_t>(std::count(
        line.begin(), line.begin() + static_cast<std::ptrdiff_t>(line.find("load_peak")), '\t'));
    const std::vector<double> values = explorer.MapValues(across, up, "load_peak", 0, 6);
    ASSERT_EQ(values.size(), 6U);
    for (std::size_t point = 0; point < 6; ++point) {
        ASSERT_TRUE(std::getline(printed, line));
        std::istringstream cells(line);
        std::string cell;
        for (std::size_t c = 0; c <= column; ++c) {
            std::getline(cells, cell, '\t');
        }
        if (cell == "NA") {
            EXPECT_EQ(values[point], -std::numeric_limits<double>::infinity()) << point;
        } else {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(values[point]),
                      std::bit_cast<std::uint64_t>(std::strtod(cell.c_str(), nullptr)))
                << point << ": " << values[point] << " " << cell;
        }
        EXPECT_EQ(cell == "NA", point < 2) << point;
    }
}

struct PlanCase {
    const char* Name;
    WebMapSide Across;
    WebMapSide Up;
    const char* Metric;
    const char* Problem;
};

class MapPlanProblemTest : public testing::TestWithParam<PlanCase> {};

TEST_P(MapPlanProblemTest, NamesTheProblem) {
    const PlanCase& c = GetParam();
    WebExplorer explorer(",");
    const std::string plan = explorer.MapPlan(c.Across, c.Up, c.Metric);
    EXPECT_NE(plan.find(std::string("\"problem\":\"") + c.Problem + "\""), std::string::npos)
        << plan;
    EXPECT_TRUE(explorer.MapValues(c.Across, c.Up, c.Metric, 0, 10).empty());
    EXPECT_EQ(explorer.MapLines(c.Across, c.Up, c.Metric, 0, 10), "");
}

INSTANTIATE_TEST_SUITE_P(
    Requests, MapPlanProblemTest,
    testing::Values(
        PlanCase{"BadText", {"Kp", "0.5", "1", 3}, {"Ki", "0", "1", 3}, "iae", "text"},
        PlanCase{"OneValue", {"Kp", "0", "1", 1}, {"Ki", "0", "1", 3}, "iae", "count"},
        PlanCase{"NegativeCount", {"Kp", "0", "1", 3}, {"Ki", "0", "1", -3}, "iae", "count"},
        PlanCase{"SameField", {"Kp", "0", "1", 3}, {"Kp", "0", "1", 3}, "iae", "sameField"},
        PlanCase{
            "OutputBound", {"Kp", "0", "1", 3}, {"OutputBound", "0", "1", 3}, "iae", "outputBound"},
        PlanCase{"UnknownField", {"Kq", "0", "1", 3}, {"Ki", "0", "1", 3}, "iae", "name"},
        PlanCase{"UnknownMetric", {"Kp", "0", "1", 3}, {"Ki", "0", "1", 3}, "area", "name"}),
    [](const testing::TestParamInfo<PlanCase>& info) { return info.param.Name; });

TEST(WebExplorer, MapValuesMarkStoppedRuns) {
    WebExplorer explorer(",");
    explorer.SetText(kKd, "x");
    const WebMapSide across{"Kp", "0", "1", 2};
    const WebMapSide up{"Ki", "0", "1", 2};
    const std::vector<double> values = explorer.MapValues(across, up, "iae", 0, 4);
    ASSERT_EQ(values.size(), 4U);
    for (const double value : values) {
        EXPECT_TRUE(std::isnan(value)) << value;
    }
}

// What the map draws is the metric of pid-trace's line for the same point, bit for bit, in
// whatever shares the workers take it.
TEST(WebExplorer, MapValuesAreTheSweepLinesMetricBitForBit) {
    WebExplorer explorer(",");
    explorer.SetPresses(2);
    const WebMapSide across{"Kp", "0", "3", 4};
    const WebMapSide up{"Ki", "0,1", "2", 5};
    const std::string plan = explorer.MapPlan(across, up, "itae");
    const std::string header = Member(plan, "header");
    const auto column = static_cast<std::size_t>(std::count(
        header.begin(), header.begin() + static_cast<std::ptrdiff_t>(header.find("itae")), '\t'));
    std::vector<double> values = explorer.MapValues(across, up, "itae", 0, 7);
    const std::vector<double> rest = explorer.MapValues(across, up, "itae", 7, 20);
    values.insert(values.end(), rest.begin(), rest.end());
    ASSERT_EQ(values.size(), 20U);
    // Each point's last press gives its value.
    std::istringstream lines(explorer.MapLines(across, up, "itae", 0, 20));
    std::vector<double> printed;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream cellStream(line);
        std::vector<std::string> cells;
        for (std::string cell; std::getline(cellStream, cell, '\t');) {
            cells.push_back(cell);
        }
        ASSERT_GT(cells.size(), column) << line;
        // The columns after the two fields: the press, then the figures.
        if (cells[2] == "2") {
            std::replace(cells[column].begin(), cells[column].end(), ',', '.');
            printed.push_back(std::strtod(cells[column].c_str(), nullptr));
        }
    }
    ASSERT_EQ(printed.size(), values.size());
    for (std::size_t p = 0; p < values.size(); ++p) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(values[p]), std::bit_cast<std::uint64_t>(printed[p]))
            << "point " << p << ": " << values[p] << " against " << printed[p];
    }
}

} // namespace

// The page's chart takes the desktop chart's round labels, written with the regional mark.
// The map's axes are labelled as the heat maps label theirs: the grid's ends and the round
// values between that keep clear of them, each with where it lies among the grid's values; a
// request without a grid has none.
TEST(WebExplorer, MapTicksLabelTheEndsAndRoundValuesBetween) {
    WebExplorer explorer(",");
    const WebMapSide across{"Kp", "-0,3", "4,7", 12};
    const WebMapSide up{"Ki", "0", "2", 3};
    EXPECT_EQ(explorer.MapTicks(across, up, "iae", 28.0, 100.0, 2.5, 14.0),
              "{\"across\":[[0.0000000000000000e+00,\"-0,3\"],[6.5999999999999992e-01,\"0\"],"
              "[1.7600000000000000e+00,\"0,5\"],[2.8599999999999999e+00,\"1\"],"
              "[3.9600000000000000e+00,\"1,5\"],[5.0599999999999996e+00,\"2\"],"
              "[6.1600000000000001e+00,\"2,5\"],[7.2599999999999998e+00,\"3\"],"
              "[8.3599999999999994e+00,\"3,5\"],[9.4599999999999991e+00,\"4\"],"
              "[1.1000000000000000e+01,\"4,7\"]],"
              "\"up\":[[0.0000000000000000e+00,\"0\"],[2.5000000000000000e-01,\"0,25\"],"
              "[5.0000000000000000e-01,\"0,5\"],[7.5000000000000000e-01,\"0,75\"],"
              "[1.0000000000000000e+00,\"1\"],[1.2500000000000000e+00,\"1,25\"],"
              "[1.5000000000000000e+00,\"1,5\"],[1.7500000000000000e+00,\"1,75\"],"
              "[2.0000000000000000e+00,\"2\"]]}");
    EXPECT_EQ(explorer.MapTicks(across, {"Kp", "0", "1", 3}, "iae", 28.0, 100.0, 2.5, 14.0),
              "{\"across\":[],\"up\":[]}");
}

TEST(WebExplorer, AxisTicksAreTheChartsRoundLabelsInTheRegionalForm) {
    const struct {
        const char* Separator;
        double Low, High, Pixels, LabelPixels;
        const char* Ticks; // the values in the JSON numbers' 17 digits
    } cases[] = {
        {",", -10.0, 30.0, 200.0, 16.5,
         "[["
         "-1.0000000000000000e+01"
         ",\"-10\"],["
         "-5.0000000000000000e+00"
         ",\"-5\"],["
         "0.0000000000000000e+00"
         ",\"0\"],["
         "5.0000000000000000e+00"
         ",\"5\"],["
         "1.0000000000000000e+01"
         ",\"10\"],["
         "1.5000000000000000e+01"
         ",\"15\"],["
         "2.0000000000000000e+01"
         ",\"20\"],["
         "2.5000000000000000e+01"
         ",\"25\"],["
         "3.0000000000000000e+01"
         ",\"30\"]]"},
        {",", 0.0, 1.0, 100.0, 20.0,
         "[["
         "0.0000000000000000e+00"
         ",\"0\"],["
         "2.0000000000000001e-01"
         ",\"0,2\"],["
         "4.0000000000000002e-01"
         ",\"0,4\"],["
         "5.9999999999999998e-01"
         ",\"0,6\"],["
         "8.0000000000000004e-01"
         ",\"0,8\"],["
         "1.0000000000000000e+00"
         ",\"1\"]]"},
        {".", 0.0, 99.0, 120.0, 30.0,
         "[["
         "0.0000000000000000e+00"
         ",\"0\"],["
         "5.0000000000000000e+01"
         ",\"50\"]]"},
        {",", 1.0, std::numeric_limits<double>::infinity(), 100.0, 20.0, "[]"},
    };
    for (const auto& c : cases) {
        const WebExplorer explorer(c.Separator);
        EXPECT_EQ(explorer.AxisTicks(c.Low, c.High, c.Pixels, c.LabelPixels), c.Ticks)
            << c.Low << " to " << c.High;
    }
}
