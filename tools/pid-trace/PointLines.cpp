// SPDX-License-Identifier: MIT
#include "tools/pid-trace/PointLines.h"

#include "text/ReportText.h"
#include "tools/pid-trace/TraceOutput.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

// Step lines of one run, collected for the run's output block.
class StepLines final : public StepObserver {
public:
    StepLines(std::string& out, std::uint64_t run, char32_t separator)
        : out_(out), run_(run), separator_(separator) {}
    void StepCompleted(const StepRecord& record) override {
        AppendStepLine(out_, run_, record, separator_);
    }

private:
    std::string& out_;
    std::uint64_t run_;
    char32_t separator_;
};

// The swept texts of a point, each followed by a tab, as summary lines start.
std::string SweptPrefix(const SweepGrid& grid, const InputTexts& texts) {
    std::string prefix;
    for (const SweepAxis& axis : grid.Axes()) {
        prefix += texts[Slot(axis.Input)];
        prefix += '\t';
    }
    return prefix;
}

} // namespace

PointOutcome WritePoint(const TraceOptions& options, const SweepGrid& grid, const InputTexts& texts,
                        PointOutput& out, const ReportShown& shown, ChartFeed* chart) {
    const std::string prefix = SweptPrefix(grid, texts);
    PointSession session(texts, options.Separator, options.Metrics);
    PointOutcome outcome;
    if (session.StartupError()) {
        out.Write(kErrorStream, shown(ReportText(*session.StartupError())) + '\n');
        outcome.Reported = true;
    }
    std::string lines;
    for (std::uint64_t done = 0; done < options.Runs && !out.Stopping(); ++done) {
        lines.clear();
        const std::uint64_t run = done + 1;
        StepLines steps(lines, run, options.Separator);
        const RunReport report = session.Press(options.Summary ? nullptr : &steps,
                                               run == options.Runs ? chart : nullptr);
        outcome.Last = report.Metrics;
        if (options.Summary) {
            AppendSummaryLine(lines, prefix, run, report);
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

// A point's writes, kept until the points before it have written theirs.
struct KeptWrites {
    std::vector<OutputBlock> Blocks;
    void Write(int stream, std::string text) { Blocks.push_back({stream, std::move(text)}); }
};

// Points [first, last) with summaries, their runs pressed together.
void WriteTogether(const TraceOptions& options, const SweepGrid& grid, std::uint64_t first,
                   std::uint64_t last, PointOutput& out, const ReportShown& shown,
                   std::span<PointOutcome> outcomes) {
    const std::size_t count = last - first;
    std::vector<PointSession> sessions;
    std::vector<std::string> prefixes;
    std::array<KeptWrites, PointSession::kMostTogether> kept;
    std::array<PointSession*, PointSession::kMostTogether> lanes{};
    std::array<RunReport, PointSession::kMostTogether> reports;
    sessions.reserve(count);
    InputTexts texts;
    for (std::size_t l = 0; l < count; ++l) {
        grid.TextsAt(first + l, texts);
        prefixes.push_back(SweptPrefix(grid, texts));
        const PointSession& session =
            sessions.emplace_back(texts, options.Separator, options.Metrics);
        lanes[l] = &sessions[l];
        if (session.StartupError()) {
            kept[l].Write(kErrorStream, shown(ReportText(*session.StartupError())) + '\n');
            outcomes[l].Reported = true;
        }
    }
    for (std::uint64_t run = 1; run <= options.Runs && !out.Stopping(); ++run) {
        PointSession::PressTogether(std::span(lanes.data(), count),
                                    std::span(reports.data(), count));
        for (std::size_t l = 0; l < count; ++l) {
            std::string line;
            AppendSummaryLine(line, prefixes[l], run, reports[l]);
            kept[l].Write(kOutputStream, std::move(line));
            outcomes[l].Last = reports[l].Metrics;
            if (reports[l].Error) {
                kept[l].Write(kErrorStream, shown(ReportText(*reports[l].Error)) + '\n');
                outcomes[l].Reported = true;
            }
        }
    }
    for (std::size_t l = 0; l < count; ++l) {
        for (const OutputBlock& block : kept[l].Blocks) {
            out.Write(block.Stream, block.Text);
        }
    }
}

} // namespace

std::vector<PointOutcome> WritePoints(const TraceOptions& options, const SweepGrid& grid,
                                      std::uint64_t first, std::uint64_t last, PointOutput& out,
                                      const ReportShown& shown, ChartFeed* chart) {
    std::vector<PointOutcome> outcomes(last - first);
    const bool together = options.Summary && options.Runs <= kMostRunsTogether &&
                          chart == nullptr && last - first > 1;
    for (std::uint64_t point = first; point < last;) {
        const std::uint64_t next =
            together ? std::min<std::uint64_t>(last, point + PointSession::kMostTogether)
                     : point + 1;
        if (together) {
            WriteTogether(options, grid, point, next, out, shown,
                          std::span(outcomes).subspan(point - first, next - point));
        } else {
            InputTexts texts;
            grid.TextsAt(point, texts);
            outcomes[point - first] = WritePoint(options, grid, texts, out, shown, chart);
        }
        point = next;
    }
    return outcomes;
}
