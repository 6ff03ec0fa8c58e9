// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/RegulatorField.h"
#include "simulation/RegulatorHost.h"
#include "simulation/RegulatorRun.h"
#include "text/NumberText.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// A host that reads its fields from texts, starting with the window's default texts, and
// records every call a run makes, in order, as a line such as "ShowError" or "ShowTrace 2".
// Delay can run a hook, for nested runs.
class RecordingHost : public RegulatorHost, public ChartFeed, public StepObserver {
public:
    RecordingHost() {
        for (const FieldText& text : kFieldTexts) {
            Fields[text.Field] = text.DefaultText;
        }
    }

    char32_t Separator = U',';
    std::map<RegulatorField, std::string> Fields;
    std::vector<std::string> Calls;
    std::vector<StepRecord> Steps;
    std::vector<std::string> ErrorTexts;
    std::vector<std::string> OutputTexts;
    std::function<void()> OnDelay;

    ExtendedFloat ReadField(RegulatorField field) override {
        Calls.push_back("ReadField " + std::to_string(static_cast<int>(field)));
        return ParseNumber(Fields.at(field), Separator);
    }
    void ShowError(double error) override {
        Calls.push_back("ShowError");
        ErrorTexts.push_back(FormatNumber(error, Separator));
    }
    void ShowOutput(double output) override {
        Calls.push_back("ShowOutput");
        OutputTexts.push_back(FormatNumber(output, Separator));
    }
    // The chart's calls are recorded among the host's, in one order.
    ChartFeed& Chart() override { return *this; }
    void ClearSeries(SeriesIndex series) override {
        Calls.push_back("ClearSeries " + std::to_string(static_cast<int>(series)));
    }
    void ShowTrace(SeriesIndex series, std::span<const double>) override {
        Calls.push_back("ShowTrace " + std::to_string(static_cast<int>(series)));
    }
    void Delay(int milliseconds) override {
        Calls.push_back("Delay " + std::to_string(milliseconds));
        if (OnDelay) {
            OnDelay();
        }
    }
    void StepCompleted(const StepRecord& record) override { Steps.push_back(record); }
};
