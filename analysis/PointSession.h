// SPDX-License-Identifier: MIT
#pragma once

#include "analysis/FieldInputs.h"
#include "analysis/RunMetrics.h"
#include "simulation/ChartFeed.h"
#include "simulation/ProcessRun.h"
#include "simulation/RegulatorRun.h"
#include "simulation/RunTrace.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// One press of the start button, as a tool reports it.
struct RunReport {
    RunMetrics Metrics;
    // The output display's text after the run, as the window would show it.
    std::string OutputText;
    // The error report's message when the run stopped on an error.
    std::optional<std::string> Error;
};

// The window from a fresh start-up with the given texts in its fields, with no display and no
// wait (the displays and the wait stay invisible to tools): each Press is one press of the start
// button. Each field text is parsed once; the scenario's texts are read at start-up, and a
// scenario that cannot be read is every press's error, before its run starts. Its runs are of
// the scenario's Steps, its traces of that length.
class PointSession final {
public:
    // Whether the session keeps its runs' traces: for a chart, for State; a session whose runs
    // are only summed up (a summary, a sweep) keeps no more than a short run's.
    enum class Traces { Kept, Unkept };

    PointSession(InputTexts texts, char32_t separator, const MetricsSettings& metrics = {},
                 Traces traces = Traces::Kept);

    // The field texts it was started with.
    const InputTexts& Texts() const { return texts_; }
    // The error report of start-up, when the initial output's text was not a number.
    const std::optional<std::string>& StartupError() const { return startupError_; }

    // Runs once; `steps` sees every completed step. `chart`, only for a session that keeps its
    // traces, is shown what the run's chart
    // operations leave on it: with no wait between them nobody sees the chart during the run, so
    // its series are handed over once, when the run ends, whatever its length.
    RunReport Press(StepObserver* steps = nullptr, ChartFeed* chart = nullptr);

    // Presses the start button of up to kMostTogether sessions once each, their steps taken in
    // turn, and gives each report as Press would (without steps or chart).
    static constexpr std::size_t kMostTogether = 8;
    static void PressTogether(std::span<PointSession> sessions, std::span<RunReport> reports);

    // The traces of a run longer than kTraceCapacity are empty unless the session keeps them.
    const RunState& State() const { return state_; }

private:
    // The session as its runs see it: a host known at compile time.
    friend class SessionHost;
    ExtendedFloat ReadField(RegulatorField field);

    struct Lane;
    MetricsContext metricsContext();
    // The report of a run that saw `metrics` and ended on `error`, if any.
    RunReport report(const MetricsObserver& metrics, std::optional<std::string> error);

    // The stored value of a field for the metrics; 0 when it cannot be read, in which case the
    // run stops before its first step anyway.
    double storedOrZero(RegulatorField field);

    InputTexts texts_;
    char32_t separator_;
    MetricsSettings metrics_;
    std::array<std::optional<ExtendedFloat>, kFieldInputCount> parsed_{};
    RunState state_;
    std::optional<std::string> startupError_;
    Traces traces_;
    Scenario scenario_;
    std::optional<std::string> scenarioError_;
    std::string outputText_;
    // The presses so far, the current one's number during a run: the run its noise is drawn for.
    std::uint64_t presses_ = 0;
};
