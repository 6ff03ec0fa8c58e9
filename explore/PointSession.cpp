// SPDX-License-Identifier: MIT
#include "explore/PointSession.h"

#include "simulation/Exceptions.h"
#include "simulation/ExtendedFloat.h"
#include "text/NumberText.h"

#include <utility>

namespace {

// The output display's text before the first run.
constexpr const char* kDisplayStartText = "0,0";

// Hands every completed step to the metrics and to the caller's observer.
class BothObservers final : public StepObserver {
public:
    BothObservers(MetricsObserver& metrics, StepObserver* steps)
        : metrics_(metrics), steps_(steps) {}
    void StepCompleted(const StepRecord& record) override {
        metrics_.StepCompleted(record);
        // The metrics are updated first, and they are complete even when the caller of Press gave
        // no observer.
        if (steps_ != nullptr) {
            steps_->StepCompleted(record);
        }
    }

private:
    MetricsObserver& metrics_;
    StepObserver* steps_;
};

// The chart of a press that shows none.
class NoChart final : public ChartFeed {
public:
    void ClearSeries(SeriesIndex) override {}
    void ShowTrace(SeriesIndex, const TraceBuffer&) override {}
};

} // namespace

PointSession::PointSession(InputTexts texts, char32_t separator, const MetricsSettings& metrics)
    : texts_(std::move(texts)), separator_(separator), metrics_(metrics),
      outputText_(kDisplayStartText) {
    // Reset comes before the parse so that the initial output is written over the start-up state.
    // If the text cannot be read, ProcessOutput keeps what Reset left and the session still
    // exists.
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
        // Only a successful parse is kept, for later presses too. A text that fails leaves the
        // slot empty, so each further read throws again.
        value = ParseNumber(texts_[Slot(InputOf(field))], separator_);
    }
    return *value;
}

ChartFeed& PointSession::Chart() {
    // NoChart has no state, so one instance can serve every session.
    static NoChart noChart;
    return chart_ != nullptr ? *chart_ : noChart;
}

double PointSession::storedOrZero(RegulatorField field) {
    try {
        return StoreDouble(ReadField(field));
    } catch (const Exception&) {
        return 0.0;
    }
}

RunReport PointSession::Press(StepObserver* steps, ChartFeed* chart) {
    // The context is built before the run because RunRegulator works on state_. There is no reset
    // between presses, so a second press starts from the output the first one left.
    const MetricsContext context{storedOrZero(RegulatorField::Setpoint), state_.ProcessOutput,
                                 storedOrZero(RegulatorField::ErrorMin),
                                 storedOrZero(RegulatorField::ErrorMax), metrics_};
    MetricsObserver metrics(context);
    BothObservers observers(metrics, steps);
    chart_ = chart;
    RunReport report;
    try {
        // An error ends the run, but the steps already passed to the observers still count in the
        // report.
        RunRegulator(state_, *this, &observers);
    } catch (const Exception& error) {
        report.Error = error.Message();
    }
    chart_ = nullptr;
    report.Metrics = metrics.Result(report.Error.has_value());
    // A run that stopped before its first step keeps the text of the press before, or the start
    // text.
    if (report.Metrics.Steps > 0) {
        outputText_ = FormatNumber(state_.ProcessOutput, separator_);
    }
    report.OutputText = outputText_;
    return report;
}
