// SPDX-License-Identifier: MIT
#include "analysis/PointSession.h"
#include "analysis/ScenarioInputs.h"
#include "simulation/Exceptions.h"
#include "simulation/RegulatorSteps.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TraceBits.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Series = std::array<std::optional<std::vector<double>>, 4>;

// What each series shows after a run's chart operations, each buffer copied as it stands at
// its call: the chart as a window would have it.
class ShownSeries final : public ChartFeed {
public:
    void ClearSeries(SeriesIndex series) override {
        Shown[static_cast<std::size_t>(series)].reset();
    }
    void ShowTrace(SeriesIndex series, std::span<const double> buffer) override {
        Shown[static_cast<std::size_t>(series)].emplace(buffer.begin(), buffer.end());
    }
    Series Shown;
};

// The step template on the window's state, its chart told at every step.
class StepByStepHost final : public RecordingHost {
public:
    ChartFeed& Chart() override { return Feed; }
    ShownSeries Feed;
};

struct ChartCase {
    std::string Name;
    std::vector<std::pair<FieldInput, std::string>> Changes;
    bool Stops;
};

void PrintTo(const ChartCase& c, std::ostream* out) {
    *out << c.Name;
}

class SessionChart : public testing::TestWithParam<ChartCase> {};

// A session hands its chart the series once, when the run ends; they are what the run's chart
// operations, step by step, leave on a chart, on a second press (the first press's traces still
// in the buffers) and whether or not the run stops.
TEST_P(SessionChart, ShowsWhatTheRunsStepsLeaveOnTheChart) {
    InputTexts texts = DefaultInputTexts();
    StepByStepHost host;
    for (const auto& [input, text] : GetParam().Changes) {
        texts[Slot(input)] = text;
        if (Slot(input) < Slot(FieldInput::InitialOutput)) {
            host.Fields[static_cast<RegulatorField>(input)] = text;
        }
    }
    const Scenario scenario = ReadScenario(texts, U',');
    ASSERT_EQ(scenario.Steps, kTraceCapacity);

    SimulationState state;
    state.Reset();
    state.ProcessOutput = StoreDouble(ParseNumber(texts[Slot(FieldInput::InitialOutput)], U','));
    bool stopped = false;
    for (std::uint64_t press = 1; press <= 2; ++press) {
        try {
            RunRegulatorSteps(state, host, host, scenario, press);
        } catch (const Exception&) {
            stopped = true;
        }
    }
    EXPECT_EQ(stopped, GetParam().Stops);

    PointSession session(texts, U',');
    ShownSeries handed;
    session.Press();
    const RunReport report = session.Press(nullptr, &handed);
    EXPECT_EQ(report.Error.has_value(), GetParam().Stops);
    for (std::size_t series = 0; series < 4; ++series) {
        const auto& expected = host.Feed.Shown[series];
        const auto& got = handed.Shown[series];
        ASSERT_EQ(got.has_value(), expected.has_value()) << "series " << series;
        if (expected) {
            EXPECT_TRUE(SameBits(*got, *expected)) << "series " << series;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionChart,
    testing::Values(ChartCase{"ARunToItsEnd", {{FieldInput::Kp, "1"}}, false},
                    ChartCase{"AStopInTheRegulatorsFormula",
                              {{FieldInput::Kp, "1E308"}, {FieldInput::OutputBound, "1E308"}},
                              true},
                    // u is stored, then u + d overflows before the step shows u: the chart keeps
                    // that entry of the press before.
                    ChartCase{"AStopInTheProcessInputAfterStoringU",
                              {{FieldInput::Kp, "1E306"},
                               {FieldInput::Kd, "1E300"},
                               {FieldInput::OutputBound, "1,7E308"},
                               {FieldInput::Disturbance, "1,7E308"},
                               {FieldInput::DisturbanceStep, "3"}},
                              true}),
    [](const testing::TestParamInfo<ChartCase>& info) { return info.param.Name; });

// A long run's series are its length; the previous regulator signal is the press before's.
TEST(SessionChart, ShowsARunOfAnyLengthWhole) {
    InputTexts texts = DefaultInputTexts();
    texts[Slot(FieldInput::Steps)] = "12345";
    PointSession session(texts, U',');
    ShownSeries first;
    session.Press(nullptr, &first);
    ShownSeries second;
    session.Press(nullptr, &second);
    for (const Series* shown : {&first.Shown, &second.Shown}) {
        for (std::size_t series = 0; series < 4; ++series) {
            ASSERT_TRUE((*shown)[series].has_value());
            EXPECT_EQ((*shown)[series]->size(), 12345u);
        }
    }
    EXPECT_TRUE(SameBits(*second.Shown[0], *first.Shown[1]));
    EXPECT_TRUE(SameBits(*second.Shown[3], session.State().OutputTrace.Values()));
}

// A session that keeps no traces runs as one that does: the steps never read them back.
TEST(SessionTraces, UnkeptRunAsKeptOnesAndHaveNoChart) {
    InputTexts texts = DefaultInputTexts();
    texts[Slot(FieldInput::Steps)] = "4321";
    texts[Slot(FieldInput::Process)] = "fopdt";
    texts[Slot(FieldInput::DeadTime)] = "12,3";
    PointSession kept(texts, U',');
    PointSession unkept(texts, U',', {}, PointSession::Traces::Unkept);
    for (int press = 1; press <= 2; ++press) {
        const RunReport a = kept.Press();
        const RunReport b = unkept.Press();
        EXPECT_EQ(a.Metrics.Steps, 4321);
        EXPECT_EQ(Bits(a.Metrics.Itae), Bits(b.Metrics.Itae)) << "press " << press;
        EXPECT_EQ(Bits(a.Metrics.Iae), Bits(b.Metrics.Iae)) << "press " << press;
        EXPECT_EQ(a.OutputText, b.OutputText);
    }
    EXPECT_EQ(Bits(kept.State().ProcessOutput), Bits(unkept.State().ProcessOutput));
    EXPECT_TRUE(unkept.State().OutputTrace.Values().empty());
    ShownSeries chart;
    EXPECT_THROW(unkept.Press(nullptr, &chart), std::logic_error);
}

} // namespace
