// SPDX-License-Identifier: MIT
#include "explore/PointSession.h"

#include "simulation/Exceptions.h"
#include "simulation/ExtendedFloat.h"
#include "simulation/RegulatorSteps.h"
#include "ui/NumberText.h"

#include <utility>

namespace {

// The output display's text before the first run.
constexpr const char* kDisplayStartText = "0,0";

// Hands every completed step to the metrics and to the caller's observer.
class BothObservers {
public:
    BothObservers(MetricsObserver& metrics, StepObserver* steps)
        : metrics_(metrics), steps_(steps) {}
    void StepCompleted(const StepRecord& record) {
        metrics_.StepCompleted(record);
        if (steps_ != nullptr) {
            steps_->StepCompleted(record);
        }
    }

private:
    MetricsObserver& metrics_;
    StepObserver* steps_;
};

} // namespace

PointSession::PointSession(InputTexts texts, char32_t separator, double settleFraction)
    : texts_(std::move(texts)), separator_(separator), settleFraction_(settleFraction),
      outputText_(kDisplayStartText) {
    state_.Reset();
    try {
        state_.ProcessOutput =
            StoreDouble(ParseNumber(texts_[Slot(FieldInput::InitialOutput)], separator_));
    } catch (const Exception& error) {
        startupError_ = error.Message();
    }
}

ExtendedFloat PointSession::ReadField(RegulatorField field) {
    std::optional<ExtendedFloat>& value = parsed_[Slot(InputOf(field))];
    if (!value) {
        value = ParseNumber(texts_[Slot(InputOf(field))], separator_);
    }
    return *value;
}

double PointSession::storedOrZero(RegulatorField field) {
    try {
        return StoreDouble(ReadField(field));
    } catch (const Exception&) {
        return 0.0;
    }
}

RunReport PointSession::Press(StepObserver* steps, ChartFeed* chart) {
    const MetricsContext context{storedOrZero(RegulatorField::Setpoint), state_.ProcessOutput,
                                 storedOrZero(RegulatorField::ErrorMin),
                                 storedOrZero(RegulatorField::ErrorMax), settleFraction_};
    MetricsObserver metrics(context);
    BothObservers observers(metrics, steps);
    chart_ = chart;
    RunReport report;
    try {
        RunRegulatorSteps(state_, *this, observers);
    } catch (const Exception& error) {
        report.Error = error.Message();
    }
    chart_ = nullptr;
    report.Metrics = metrics.Result(report.Error.has_value());
    if (report.Metrics.Steps > 0) {
        outputText_ = FormatNumber(state_.ProcessOutput, separator_);
    }
    report.OutputText = outputText_;
    return report;
}
