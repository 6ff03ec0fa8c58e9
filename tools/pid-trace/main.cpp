// SPDX-License-Identifier: MIT
// pid-trace: performs regulator runs as the window would from start-up and prints them as
// tab-separated values; sweeps grids of field texts, tunes gains and draws pictures.

#include "analysis/OrderedSweep.h"
#include "analysis/SweepGrid.h"
#include "analysis/Tuner.h"
#include "tools/pid-trace/ErrorStream.h"
#include "tools/pid-trace/PictureCollector.h"
#include "tools/pid-trace/PointLines.h"
#include "tools/pid-trace/Signals.h"
#include "tools/pid-trace/TraceOptions.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace {

// The exit statuses --help promises.
constexpr int kRunReportedAnError = 1;
constexpr int kOutputNotWritten = 3;

int WriteFailure(ErrorStream& errors, int error) {
    errors.Report(std::string("pid-trace: cannot write the output: ") + std::strerror(error));
    return kOutputNotWritten;
}

// Standard output in blocks, with a run's error report on standard error after the lines of
// the run it stopped, as a terminal shows them.
class TraceSink {
public:
    explicit TraceSink(ErrorStream& errors) : out_(STDOUT_FILENO), errors_(errors) {}

    bool Write(int stream, std::string_view text) {
        if (stream == kErrorStream) {
            const bool written = out_.Flush();
            errors_.Write(text);
            return written;
        }
        return out_.Write(text);
    }
    // How the sweep ended once everything is written.
    SweepEnd Finish(SweepEnd end) {
        if (!out_.Flush()) {
            end = SweepEnd::SinkFailed;
        }
        errors_.WipeProgress();
        return end;
    }
    int ReportFailure() { return WriteFailure(errors_, out_.Error()); }
    ReportShown Shown() const {
        return [&errors = errors_](std::string_view report) { return errors.Shown(report); };
    }

private:
    DescriptorWriter out_;
    ErrorStream& errors_;
};

// A point's output written as it comes, for a single point computed on this thread.
class DirectOutput final : public PointOutput {
public:
    explicit DirectOutput(TraceSink& sink) : sink_(sink) {}
    void Write(int stream, std::string_view text) override {
        failed_ = !sink_.Write(stream, text) || failed_;
    }
    bool Stopping() const override { return failed_ || InterruptRequested(); }
    SweepEnd End() const {
        return failed_ ? SweepEnd::SinkFailed
                       : (InterruptRequested() ? SweepEnd::Interrupted : SweepEnd::Completed);
    }

private:
    TraceSink& sink_;
    bool failed_ = false;
};

// The exit status the help promises: 3 when the output or the picture could not be written (a
// caller must not take what it got for the whole), else 1 when a run reported an error or the
// picture was refused, 130 when interrupted. The picture is drawn only after complete runs.
int ExitStatus(SweepEnd end, bool reported, TraceSink& sink, ErrorStream& errors,
               PictureCollector& pictures) {
    switch (end) {
    case SweepEnd::SinkFailed:
        return sink.ReportFailure();
    case SweepEnd::Interrupted:
        errors.Report("pid-trace: interrupted");
        return 130;
    case SweepEnd::Completed:
        break;
    }
    switch (pictures.Finish(errors)) {
    case PictureEnd::NotWritten:
        return kOutputNotWritten;
    case PictureEnd::Refused:
        return kRunReportedAnError;
    case PictureEnd::Done:
        break;
    }
    return reported ? kRunReportedAnError : 0;
}

int Sweep(const TraceOptions& options, const SweepGrid& grid, ErrorStream& errors,
          PictureCollector& pictures) {
    const PointRange range = ShardRange(grid.PointCount(), options.ShardIndex, options.ShardCount);
    TraceSink sink(errors);
    if (options.ShardIndex == 1 &&
        !sink.Write(kOutputStream, options.Summary
                                       ? SummaryHeader(grid)
                                       : StepHeader(GridMayHave(grid, FieldInput::Noise)))) {
        return sink.ReportFailure();
    }
    std::atomic<bool> reported = false;
    const ReportShown shown = sink.Shown();
    SweepCallbacks callbacks;
    callbacks.ProduceSeveral = [&](std::uint64_t first, std::uint64_t last, PointOutput& pointOut) {
        const std::vector<PointOutcome> outcomes = WritePoints(
            options, grid, first, last, pointOut, shown, {pictures.Chart(), pictures.ChartSteps()});
        for (std::uint64_t point = first; point < last; ++point) {
            const PointOutcome& outcome = outcomes[point - first];
            if (outcome.Reported) {
                reported = true;
            }
            pictures.See(point, outcome.Last);
        }
    };
    callbacks.Consume = [&](const OutputBlock& block) {
        return sink.Write(block.Stream, block.Text);
    };
    ProgressLine progress(errors, range.End - range.Begin);
    if (errors.ShowsProgress() && range.End - range.Begin > 1) {
        callbacks.Progress = [&](std::uint64_t done) { progress.Update(done); };
    }
    const SweepEnd end =
        RunOrderedSweep(range.Begin, range.End, options.Jobs, callbacks, InterruptRequested());
    return ExitStatus(sink.Finish(end), reported, sink, errors, pictures);
}

#if PID_TUNING
std::string SearchEffort(const TuneResult& tuned, std::uint64_t runs) {
    return "pid-trace: the search took " +
           std::to_string((tuned.GridPoints + tuned.SearchPoints) * runs) + " runs (" +
           std::to_string(tuned.GridPoints) + " grid points, " +
           std::to_string(tuned.SearchPoints) + " points of the optimiser, " +
           std::to_string(runs) + " per point)";
}

// The metric of a run for a person: its figure, NA, or that the run stopped.
std::string FigureText(const RunMetrics& metrics, TuneMetric metric) {
    if (metrics.Stopped) {
        return "stopped";
    }
    std::string text;
    AppendFigure(text, MetricFigure(metrics, metric));
    return text;
}

// Whether a tuned value sits on the edge of its box, and the metric one percent to each side of
// it, so a person sees an optimum that the box cuts off or that sits on a cliff.
void ReportNeighbourhood(const SweepGrid& grid, const TuneSettings& settings,
                         const InputTexts& tuned, ErrorStream& errors) {
    const std::string metric(MetricName(settings.Metric));
    for (const TunedNeighbourhood& n : Neighbourhood(grid, settings, tuned)) {
        const std::string name(InputName(n.Input));
        if (n.Edge != TunedEdge::Inside) {
            errors.Report("pid-trace: " + name + " is at the " +
                          (n.Edge == TunedEdge::Top ? "top" : "bottom") +
                          " of its range: widen it");
        }
        const std::string share = n.OfTheRange ? " % of its range (" : " % (";
        errors.Report("pid-trace: " + metric + " at " + name + " -1" + share +
                      errors.Shown(n.BelowText) + "): " + FigureText(n.Below, settings.Metric) +
                      ", at +1" + share + errors.Shown(n.AboveText) +
                      "): " + FigureText(n.Above, settings.Metric));
    }
}

int TuneGains(const TraceOptions& options, const SweepGrid& grid, ErrorStream& errors,
              PictureCollector& pictures) {
    const TuneSettings settings{*options.Tune, options.Seed,      options.Jobs,
                                options.Runs,  options.Separator, options.Metrics};
    const TuneResult tuned =
        Tune(grid, settings, InterruptRequested(),
             [&](std::uint64_t point, const RunMetrics& last) { pictures.See(point, last); });
    TraceSink sink(errors);
    if (tuned.Interrupted) {
        return ExitStatus(SweepEnd::Interrupted, false, sink, errors, pictures);
    }
    errors.Report(SearchEffort(tuned, options.Runs));
    const std::string metric(MetricName(settings.Metric));
    if (tuned.GridOnly) {
        errors.Report("pid-trace: " + metric +
                      " counts whole steps of 0.1 s and is flat between them, where a local "
                      "search stalls: searched on the grid alone (a finer grid searches finer)");
    }
    if (!tuned.HasMetric) {
        // No point to print: the picture, if asked for, still shows where the runs stand.
        errors.Report("pid-trace: no run in the box has " + metric + " (" +
                      std::to_string(tuned.GridPoints + tuned.SearchPoints) + " points tried, " +
                      std::to_string(tuned.StoppedPoints) +
                      " of them stopped on an error): nothing to tune");
        return ExitStatus(SweepEnd::Completed, true, sink, errors, pictures);
    }

    // The best point, printed as a sweep prints a point.
    if (!sink.Write(kOutputStream, SummaryHeader(grid))) {
        return sink.ReportFailure();
    }
    DirectOutput lines(sink);
    const PointOutcome outcome = WritePoint(options, grid, tuned.Texts, lines, sink.Shown());
    pictures.MarkTuned(tuned.Texts, outcome.Last);
    const SweepEnd end = sink.Finish(lines.End());
    if (end == SweepEnd::Completed) {
        ReportNeighbourhood(grid, settings, tuned.Texts, errors);
    }
    return ExitStatus(end, outcome.Reported, sink, errors, pictures);
}
#endif

// Output written to a closed standard output would land in whatever file is opened next; a
// closed standard error is given /dev/null for the same reason, once standard output is known.
bool StandardStreamsOpen(ErrorStream& errors) {
    if (fcntl(STDOUT_FILENO, F_GETFD) == -1) {
        WriteFailure(errors, EBADF);
        return false;
    }
    if (fcntl(STDERR_FILENO, F_GETFD) == -1) {
        open("/dev/null", O_WRONLY);
    }
    return true;
}

// Help, version or a usage error: what to print, and the exit status.
int EndWithoutRuns(const ParsedCommandLine& command, ErrorStream& errors) {
    if (!command.UsageProblem.empty()) {
        errors.Report("pid-trace: " + command.UsageProblem);
        errors.Write(ShortUsage());
    } else if (!std::cout.flush()) {
        return WriteFailure(errors, errno);
    }
    return command.ExitStatus;
}

} // namespace

int main(int argc, char** argv) {
    ErrorStream errors;
    if (!StandardStreamsOpen(errors)) {
        return kOutputNotWritten;
    }
    const ParsedCommandLine command = ParseCommandLine(argc, argv);
    if (!command.Options) {
        return EndWithoutRuns(command, errors);
    }
    const TraceOptions& options = *command.Options;
    CatchSignals();
    const SweepGrid grid(options.Texts, options.Sweep, options.Separator);
    std::string problem;
    const std::unique_ptr<PictureCollector> pictures =
        PictureCollector::Open(options, grid, problem);
    if (!pictures) {
        errors.Report("pid-trace: " + problem);
        errors.Write(ShortUsage());
        return 2;
    }
#if PID_TUNING
    if (options.Tune) {
        return TuneGains(options, grid, errors, *pictures);
    }
#endif
    return Sweep(options, grid, errors, *pictures);
}
