// SPDX-License-Identifier: MIT
#include "analysis/PointSession.h"

#include "analysis/ScenarioInputs.h"
#include "simulation/Exceptions.h"
#include "simulation/ExtendedFloat.h"
#include "simulation/RegulatorSteps.h"
#include "text/NumberText.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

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

// The last text each input parsed to on this thread: a sweep's points share every text but the
// swept ones, and parsing them again for each point would cost more than the point's steps.
class ParsedTexts {
public:
    ExtendedFloat Parse(FieldInput input, const std::string& text, char32_t separator) {
        Entry& entry = entries_[Slot(input)];
        if (!entry.Value || entry.Separator != separator || entry.Text != text) {
            // A text that is no number throws here, before the entry changes.
            const ExtendedFloat value = ParseNumber(text, separator);
            // Assigned in place: the text's buffer is reused.
            entry.Text = text;
            entry.Separator = separator;
            entry.Value = value;
        }
        return *entry.Value;
    }

private:
    struct Entry {
        std::string Text;
        char32_t Separator = 0;
        std::optional<ExtendedFloat> Value;
    };
    std::array<Entry, kFieldInputCount> entries_;
};

ExtendedFloat ParseOnce(FieldInput input, const std::string& text, char32_t separator) {
    thread_local ParsedTexts parsed;
    return parsed.Parse(input, text, separator);
}

// The scenario this thread last read, for the same reason: the points of a sweep over the gains
// share it.
class ReadScenarios {
public:
    // The scenario of the texts, or the message of why it cannot be read.
    const std::variant<Scenario, std::string>& Read(const InputTexts& texts, char32_t separator) {
        bool same = read_ && separator_ == separator;
        for (std::size_t slot = Slot(kFirstScenarioInput); same && slot < kFieldInputCount;
             ++slot) {
            same = texts_[slot] == texts[slot];
        }
        if (!same) {
            try {
                result_ = ReadScenario(texts, separator);
            } catch (const Exception& error) {
                result_ = error.Message();
            }
            for (std::size_t slot = Slot(kFirstScenarioInput); slot < kFieldInputCount; ++slot) {
                texts_[slot] = texts[slot];
            }
            separator_ = separator;
            read_ = true;
        }
        return result_;
    }

private:
    bool read_ = false;
    char32_t separator_ = 0;
    InputTexts texts_;
    std::variant<Scenario, std::string> result_;
};

} // namespace

// What a run does to a session: its fields are read, its chart (if any) drawn; the displays and
// the wait are invisible.
class SessionHost {
public:
    SessionHost(PointSession& session, ChartFeed* chart) : session_(session), chart_(chart) {}
    ExtendedFloat ReadField(RegulatorField field) { return session_.ReadField(field); }
    void ShowError(double) {}
    void ShowOutput(double) {}
    // The caller's chart, if the press names one; nothing at all otherwise, without a call.
    // A run shows its whole traces at every step, which for a long run would copy them a
    // million times; as nobody looks at the chart before the run ends, the chart is cleared and
    // shown the previous regulator signal when the run starts, and shown the other series once,
    // by Hand, as the run's last operations left them.
    class DeferredChart {
    public:
        explicit DeferredChart(ChartFeed* feed) : feed_(feed) {}
        void ClearSeries(SeriesIndex series) {
            if (feed_ != nullptr) {
                feed_->ClearSeries(series);
                shown_[static_cast<std::size_t>(series)].reset();
            }
        }
        void ShowTrace(SeriesIndex series, std::span<const double> buffer) {
            if (feed_ == nullptr) {
                return;
            }
            if (series == SeriesIndex::PreviousPid) {
                // Shown before the run stores anything: the signal of the run before.
                previousPid_.assign(buffer.begin(), buffer.end());
                feed_->ShowTrace(series, previousPid_);
            } else {
                shown_[static_cast<std::size_t>(series)] = buffer;
            }
        }
        // The run ended after `completed` steps, `stopped` on an error. Each series shows its
        // trace as it stands, but the regulator signal: a step that stopped after storing its u
        // and before showing it left the chart that entry of the run before.
        void Hand(int completed, bool stopped) {
            if (feed_ == nullptr) {
                return;
            }
            for (const SeriesIndex series : {SeriesIndex::Error, SeriesIndex::Output}) {
                if (const auto& trace = shown_[static_cast<std::size_t>(series)]) {
                    feed_->ShowTrace(series, *trace);
                }
            }
            const auto& pid = shown_[static_cast<std::size_t>(SeriesIndex::Pid)];
            if (!pid) {
                return;
            }
            const auto unshown = static_cast<std::size_t>(completed);
            if (!stopped || unshown >= pid->size() || previousPid_.size() != pid->size()) {
                feed_->ShowTrace(SeriesIndex::Pid, *pid);
                return;
            }
            std::vector<double> asShown(pid->begin(), pid->end());
            asShown[unshown] = previousPid_[unshown];
            feed_->ShowTrace(SeriesIndex::Pid, asShown);
        }

    private:
        ChartFeed* feed_;
        std::array<std::optional<std::span<const double>>, 4> shown_;
        std::vector<double> previousPid_;
    };
    DeferredChart& Chart() { return chart_; }
    void Delay(int) {}

private:
    PointSession& session_;
    DeferredChart chart_;
};

PointSession::PointSession(InputTexts texts, char32_t separator, const MetricsSettings& metrics,
                           Traces traces)
    : texts_(std::move(texts)), separator_(separator), metrics_(metrics), traces_(traces),
      outputText_(kDisplayStartText) {
    thread_local ReadScenarios scenarios;
    const std::variant<Scenario, std::string>& scenario = scenarios.Read(texts_, separator_);
    if (const auto* read = std::get_if<Scenario>(&scenario)) {
        scenario_ = *read;
    } else {
        scenarioError_ = std::get<std::string>(scenario);
    }
    if (scenario_.Steps != state_.StepCount) {
        state_ = RunState(scenario_.Steps, traces_ == Traces::Kept);
    }
    try {
        state_.ProcessOutput = StoreDouble(ParseOnce(
            FieldInput::InitialOutput, texts_[Slot(FieldInput::InitialOutput)], separator_));
    } catch (const Exception& error) {
        startupError_ = error.Message();
    }
}

ExtendedFloat PointSession::ReadField(RegulatorField field) {
    std::optional<ExtendedFloat>& value = parsed_[Slot(InputOf(field))];
    if (!value) {
        value = ParseOnce(InputOf(field), texts_[Slot(InputOf(field))], separator_);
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

MetricsContext PointSession::metricsContext() {
    return {storedOrZero(RegulatorField::Setpoint),
            state_.ProcessOutput,
            storedOrZero(RegulatorField::ErrorMin),
            storedOrZero(RegulatorField::ErrorMax),
            metrics_,
            scenario_.SetpointStep,
            scenario_.Setpoint2,
            scenario_.Disturbance,
            scenario_.DisturbanceStep,
            scenario_.Noise != 0.0,
            scenario_.Steps};
}

RunReport PointSession::report(const MetricsObserver& metrics, std::optional<std::string> error) {
    RunReport report;
    report.Error = std::move(error);
    report.Metrics = metrics.Result(report.Error.has_value());
    if (report.Metrics.Steps > 0) {
        outputText_ = FormatNumber(state_.ProcessOutput, separator_);
    }
    report.OutputText = outputText_;
    return report;
}

RunReport PointSession::Press(StepObserver* steps, ChartFeed* chart) {
    if (chart != nullptr && traces_ == Traces::Unkept) {
        throw std::logic_error("a session that keeps no traces has no chart to show");
    }
    ++presses_;
    MetricsObserver metrics(metricsContext());
    BothObservers observers(metrics, steps);
    SessionHost host(*this, chart);
    if (scenarioError_) {
        return report(metrics, scenarioError_);
    }
    std::optional<std::string> error;
    try {
        RunRegulatorSteps(state_, host, observers, scenario_, presses_);
    } catch (const Exception& failure) {
        error = failure.Message();
    }
    RunReport result = report(metrics, std::move(error));
    host.Chart().Hand(result.Metrics.Steps, result.Metrics.Stopped);
    return result;
}

// One session's run while it advances beside others.
struct PointSession::Lane {
    explicit Lane(PointSession& session)
        : Session(session), Metrics(session.metricsContext()), Host(session, nullptr) {}
    PointSession& Session;
    MetricsObserver Metrics;
    SessionHost Host;
    RegulatorParameters Parameters;
    std::optional<ProcessRun> Process;
    StepMemory Memory;
    bool Running = false;
    // Running and within its step count at the current step.
    bool Stepping = false;
    std::optional<std::string> Error;

    void Stop(const Exception& failure) {
        Error = failure.Message();
        Running = false;
        Stepping = false;
    }

    // The press begins: the run's parameters and its process, or the error that stops it.
    void Start() {
        ++Session.presses_;
        if (Session.scenarioError_) {
            Error = Session.scenarioError_;
            return;
        }
        try {
            Parameters = StartRegulatorRun(Session.state_, Host);
            Process.emplace(Session.scenario_, Session.state_.ProcessOutput, Session.presses_);
            Running = true;
        } catch (const Exception& failure) {
            Stop(failure);
        }
    }

    // The regulator's half of step k: its record and the process input it gives. Inline, as
    // the steps of the lanes are meant to come one after another.
    [[gnu::always_inline]] void BeginStep(int k, StepRecord& record, double& input) {
        Stepping = Running && k < Session.state_.StepCount;
        if (!Stepping) {
            return;
        }
        try {
            const double setpoint = ActiveSetpoint(Session.scenario_, k + 1, Parameters.Setpoint);
            record = StartStep(Session.state_, Parameters, setpoint, Memory, k,
                               Process->Noise(k + 1), Host);
            input = Process->Input(record.Step, record.RegulatorOutput);
        } catch (const Exception& failure) {
            Stop(failure);
        }
    }

    // The process's half of step k, with the sine's output computed beside the other lanes'.
    [[gnu::always_inline]] void EndStep(int k, const StepRecord& record, double input,
                                        double sineOutput) {
        if (!Stepping) {
            return;
        }
        double output = sineOutput;
        if (!Process->IsSine()) {
            try {
                output = Process->Output(record.Step, input);
            } catch (const Exception& failure) {
                Stop(failure);
                return;
            }
        }
        FinishStep(Session.state_, Memory, k, record, output, Host, Metrics);
    }
};

void PointSession::PressTogether(std::span<PointSession> sessions, std::span<RunReport> reports) {
    std::array<std::optional<Lane>, kMostTogether> lanes;
    const std::size_t count = std::min(sessions.size(), kMostTogether);
    for (std::size_t l = 0; l < count; ++l) {
        lanes[l].emplace(sessions[l]).Start();
    }
    // Step by step across the lanes, each step in three passes: each lane's process model is a
    // long chain of dependent extended operations, and the processor overlaps the chains of
    // independent runs when they come one after another. The sines go together; any other
    // process steps on its own in the last pass.
    std::array<StepRecord, kMostTogether> records{};
    std::array<int, kMostTogether> steps{};
    std::array<double, kMostTogether> inputs{};
    std::array<double, kMostTogether> sineInputs{};
    std::array<double, kMostTogether> outputs{};
    int longest = 0;
    for (std::size_t l = 0; l < count; ++l) {
        longest = std::max(longest, sessions[l].state_.StepCount);
    }
    for (int k = 0; k < longest; ++k) {
        for (std::size_t l = 0; l < count; ++l) {
            lanes[l]->BeginStep(k, records[l], inputs[l]);
        }
        for (std::size_t l = 0; l < count; ++l) {
            // A lane that does not step the sine gets the output of step 1 with u = 0, which
            // nobody reads.
            const bool sine = lanes[l]->Stepping && lanes[l]->Process->IsSine();
            steps[l] = sine ? records[l].Step : 1;
            sineInputs[l] = sine ? inputs[l] : 0.0;
        }
        ProcessModels(count, steps, sineInputs, outputs);
        for (std::size_t l = 0; l < count; ++l) {
            lanes[l]->EndStep(k, records[l], inputs[l], outputs[l]);
        }
    }
    for (std::size_t l = 0; l < count; ++l) {
        Lane& lane = *lanes[l];
        if (lane.Running) {
            EndRegulatorRun(lane.Session.state_, lane.Host);
        }
        reports[l] = lane.Session.report(lane.Metrics, std::move(lane.Error));
    }
}
