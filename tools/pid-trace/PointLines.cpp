// SPDX-License-Identifier: MIT
#include "tools/pid-trace/PointLines.h"

#include "text/ReportText.h"
#include "tools/pid-trace/TraceOutput.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

// Step lines of one run, collected for the run's output block.
// The step lines of a run, handed to the point's output whenever they fill a block, so that a
// long run's lines are never all held at once.
class StepLines final : public StepObserver {
public:
    StepLines(std::string& out, PointOutput& sink, std::uint64_t run, const TraceOptions& options,
              bool noise)
        : out_(out), sink_(sink), run_(run), options_(options), noise_(noise) {}
    void StepCompleted(const StepRecord& record) override {
        AppendStepLine(out_, run_, record, options_.Separator, noise_, options_.NumberMark);
        if (out_.size() >= kBlockSize) {
            sink_.Write(kOutputStream, out_);
            out_.clear();
        }
    }

private:
    static constexpr std::size_t kBlockSize = 1 << 16;
    std::string& out_;
    PointOutput& sink_;
    std::uint64_t run_;
    const TraceOptions& options_;
    bool noise_;
};

// A run's steps to its lines and to its picture, either of which may be absent.
class StepsSeen final : public StepObserver {
public:
    StepsSeen(StepObserver* lines, StepObserver* chart) : lines_(lines), chart_(chart) {}
    void StepCompleted(const StepRecord& record) override {
        if (lines_ != nullptr) {
            lines_->StepCompleted(record);
        }
        if (chart_ != nullptr) {
            chart_->StepCompleted(record);
        }
    }

private:
    StepObserver* lines_;
    StepObserver* chart_;
};

// The swept texts of a point, each followed by a tab, as summary lines start.
std::string SweptPrefix(const SweepGrid& grid, const InputTexts& texts) {
    // Two axes with the texts 1.5 and 20 give "1.5\t20\t"; a grid without axes gives an empty
    // prefix.
    std::string prefix;
    for (const SweepAxis& axis : grid.Axes()) {
        prefix += texts[Slot(axis.Input)];
        prefix += '\t';
    }
    return prefix;
}

} // namespace

PointOutcome WritePoint(const TraceOptions& options, const SweepGrid& grid, const InputTexts& texts,
                        PointOutput& out, const ReportShown& shown, ChartInput chart) {
    const std::string prefix = SweptPrefix(grid, texts);
    const bool disturbance = GridMayHave(grid, FieldInput::Disturbance);
    const bool noise = GridMayHave(grid, FieldInput::Noise);
    PointSession session(texts, options.Separator, options.Metrics,
                         chart.Chart != nullptr ? PointSession::Traces::Kept
                                                : PointSession::Traces::Unkept);
    PointOutcome outcome;
    if (session.StartupError()) {
        out.Write(kErrorStream, shown(ReportText(*session.StartupError())) + '\n');
        outcome.Reported = true;
    }
    std::string lines;
    for (std::uint64_t done = 0; done < options.Runs && !out.Stopping(); ++done) {
        lines.clear();
        const std::uint64_t run = done + 1;
        StepLines steps(lines, out, run, options, noise);
        const bool last = run == options.Runs;
        StepsSeen seen(options.Summary ? nullptr : &steps, last ? chart.Steps : nullptr);
        const RunReport report =
            session.Press(options.Summary && (!last || chart.Steps == nullptr) ? nullptr : &seen,
                          last ? chart.Chart : nullptr);
        outcome.Last = report.Metrics;
        if (options.Summary) {
            AppendSummaryLine(lines, prefix, run, report, disturbance, options.NumberMark);
        }
        out.Write(kOutputStream, lines);
        if (report.Error) {
            out.Write(kErrorStream, shown(ReportText(*report.Error)) + '\n');
            outcome.Reported = true;
        }
    }
    return outcome;
}

namespace {

// Runs a point may have for its lines to wait, in memory, until the points before it are done.
constexpr std::uint64_t kMostRunsTogether = 16;

// Points [first, last) with summaries, their runs pressed together; each point's lines are
// written once all its runs are done, so that they follow those of the points before it.
void WriteTogether(const TraceOptions& options, const SweepGrid& grid, SweepTexts& points,
                   std::uint64_t first, std::uint64_t last, PointOutput& out,
                   const ReportShown& shown, std::span<PointOutcome> outcomes) {
    constexpr std::size_t kLanes = PointSession::kMostTogether;
    const std::size_t count = last - first;
    // A vector, not an array of optionals GCC would clear whole (kilobytes) before filling.
    std::vector<PointSession> sessions;
    sessions.reserve(count);
    std::array<std::string, kLanes> prefixes;
    for (std::size_t l = 0; l < count; ++l) {
        const InputTexts& texts = points.At(first + l);
        prefixes[l] = SweptPrefix(grid, texts);
        sessions.emplace_back(texts, options.Separator, options.Metrics,
                              PointSession::Traces::Unkept);
    }
    std::vector<std::array<RunReport, kLanes>> reports(options.Runs);
    std::uint64_t runs = 0;
    while (runs < options.Runs && !out.Stopping()) {
        PointSession::PressTogether(sessions, std::span(reports[runs].data(), count));
        ++runs;
    }
    const bool disturbance = GridMayHave(grid, FieldInput::Disturbance);
    std::string line;
    for (std::size_t l = 0; l < count; ++l) {
        if (const std::optional<std::string>& error = sessions[l].StartupError()) {
            out.Write(kErrorStream, shown(ReportText(*error)) + '\n');
            outcomes[l].Reported = true;
        }
        for (std::uint64_t run = 1; run <= runs; ++run) {
            const RunReport& report = reports[run - 1][l];
            line.clear();
            AppendSummaryLine(line, prefixes[l], run, report, disturbance, options.NumberMark);
            out.Write(kOutputStream, line);
            outcomes[l].Last = report.Metrics;
            if (report.Error) {
                out.Write(kErrorStream, shown(ReportText(*report.Error)) + '\n');
                outcomes[l].Reported = true;
            }
        }
    }
}

} // namespace

std::vector<PointOutcome> WritePoints(const TraceOptions& options, const SweepGrid& grid,
                                      std::uint64_t first, std::uint64_t last, PointOutput& out,
                                      const ReportShown& shown, ChartInput chart) {
    std::vector<PointOutcome> outcomes(last - first);
    SweepTexts points(grid);
    const bool together = options.Summary && options.Runs <= kMostRunsTogether &&
                          chart.Chart == nullptr && last - first > 1;
    for (std::uint64_t point = first; point < last;) {
        const std::uint64_t next =
            together ? std::min<std::uint64_t>(last, point + PointSession::kMostTogether)
                     : point + 1;
        if (together) {
            WriteTogether(options, grid, points, point, next, out, shown,
                          std::span(outcomes).subspan(point - first, next - point));
        } else {
            outcomes[point - first] =
                WritePoint(options, grid, points.At(point), out, shown, chart);
        }
        point = next;
    }
    return outcomes;
}
