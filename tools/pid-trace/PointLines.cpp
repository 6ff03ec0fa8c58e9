// SPDX-License-Identifier: MIT
#include "tools/pid-trace/PointLines.h"

#include "text/ReportText.h"
#include "tools/pid-trace/TraceOutput.h"

#include <string>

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
