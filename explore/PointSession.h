// SPDX-License-Identifier: MIT
#pragma once

#include "explore/FieldInputs.h"
#include "explore/RunMetrics.h"
#include "simulation/ChartFeed.h"
#include "simulation/RegulatorRun.h"
#include "simulation/SimulationState.h"

#include <array>
#include <optional>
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
// button. Each field text is parsed once.
class PointSession final : private RegulatorHost {
public:
    PointSession(InputTexts texts, char32_t separator, const MetricsSettings& metrics = {});

    // The error report of start-up, when the initial output's text was not a number.
    const std::optional<std::string>& StartupError() const { return startupError_; }

    // Runs once; `steps` sees every completed step, `chart` the run's chart operations.
    RunReport Press(StepObserver* steps = nullptr, ChartFeed* chart = nullptr);

    const SimulationState& State() const { return state_; }

private:
    ExtendedFloat ReadField(RegulatorField field) override;
    void ShowError(double) override {}
    void ShowOutput(double) override {}
    // The caller's chart during a press that names one, else a chart that shows nothing.
    ChartFeed& Chart() override;
    void Delay(int) override {}

    // The stored value of a field for the metrics; 0 when it cannot be read, in which case the
    // run stops before its first step anyway.
    double storedOrZero(RegulatorField field);

    InputTexts texts_;
    char32_t separator_;
    MetricsSettings metrics_;
    std::array<std::optional<ExtendedFloat>, kFieldInputCount> parsed_{};
    SimulationState state_;
    std::optional<std::string> startupError_;
    std::string outputText_;
    ChartFeed* chart_ = nullptr;
};
