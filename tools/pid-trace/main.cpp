// SPDX-License-Identifier: MIT
// pid-trace: performs regulator runs as the window would from start-up and prints them as
// tab-separated values; sweeps grids of field texts, tunes gains and draws pictures.

#include "explore/OrderedSweep.h"
#include "explore/SweepGrid.h"
#include "explore/Tuner.h"
#include "tools/pid-trace/ErrorStream.h"
#include "tools/pid-trace/PointLines.h"
#include "tools/pid-trace/TraceOptions.h"
#include "ui/NumberText.h"
#if PID_PICTURES
#include "tools/pid-trace/PictureOutput.h"
#include "ui/plot/HeatMap.h"
#include "ui/plot/TransientPicture.h"
#else
// A build without pictures refuses --plot while reading the options, so there is never a file.
class PictureFile;
#endif

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<bool> interrupted = false;

extern "C" void OnInterrupt(int) {
    interrupted = true;
}

void CatchInterrupt() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

// A point's output written as it comes, for a single point computed on this thread.
class DirectOutput final : public PointOutput {
public:
    DirectOutput(DescriptorWriter& out, ErrorStream& errors) : out_(out), errors_(errors) {}
    void Write(int stream, std::string_view text) override {
        if (stream == kErrorStream) {
            // A report follows the lines of the run it stopped.
            failed_ = !out_.Flush() || failed_;
            errors_.Write(text);
        } else if (!out_.Write(text)) {
            failed_ = true;
        }
    }
    bool Stopping() const override { return failed_ || interrupted; }
    bool Failed() const { return failed_; }

private:
    DescriptorWriter& out_;
    ErrorStream& errors_;
    bool failed_ = false;
};

int WriteFailure(ErrorStream& errors, int error) {
    errors.Report(std::string("pid-trace: cannot write the output: ") + std::strerror(error));
    return 1;
}

#if PID_PICTURES
int WritePicture(PictureFile& file, const QByteArray& bytes, ErrorStream& errors,
                 const std::string& path) {
    if (!file.Write(bytes)) {
        errors.Report("pid-trace: cannot write the picture '" + path +
                      "': " + std::strerror(errno));
        return 1;
    }
    return 0;
}
#endif

int Sweep(const TraceOptions& options, ErrorStream& errors, [[maybe_unused]] PictureFile* picture) {
    const SweepGrid grid(options.Texts, options.Sweep, options.Separator);
    const PointRange range = ShardRange(grid.PointCount(), options.ShardIndex, options.ShardCount);
    DescriptorWriter out(STDOUT_FILENO);
    if (options.ShardIndex == 1 &&
        !out.Write(options.Summary ? SummaryHeader(grid.Axes()) : StepHeader())) {
        return WriteFailure(errors, out.Error());
    }

#if PID_PICTURES
    // A picture of one point is its chart; of a grid, a heat map of the points' last runs.
    std::optional<PictureApplication> pictures;
    std::optional<TransientPicture> chart;
    std::vector<double> mapValues;
    if (picture != nullptr) {
        pictures.emplace();
        if (grid.Axes().empty()) {
            chart.emplace(options.Separator);
        } else {
            mapValues.resize(grid.PointCount());
        }
    }
    const TuneMetric mapMetric = options.Tune.value_or(TuneMetric::Iae);
#else
    ChartFeed* const chart = nullptr;
#endif

    std::atomic<bool> reported = false;
    const ReportShown shown = [&errors](std::string_view report) { return errors.Shown(report); };
    ProgressLine progress(errors, range.End - range.Begin);
    SweepCallbacks callbacks;
    callbacks.ProduceSeveral = [&](std::uint64_t first, std::uint64_t last, PointOutput& pointOut) {
        const std::vector<PointOutcome> outcomes =
            WritePoints(options, grid, first, last, pointOut, shown, chart ? &*chart : nullptr);
        for (std::uint64_t point = first; point < last; ++point) {
            const PointOutcome& outcome = outcomes[point - first];
            if (outcome.Reported) {
                reported = true;
            }
#if PID_PICTURES
            if (!mapValues.empty()) {
                mapValues[point] = MapValue(outcome.Last, mapMetric);
            }
#endif
        }
    };
    callbacks.Consume = [&](const OutputBlock& block) {
        if (block.Stream == kErrorStream) {
            // A report follows the lines of the run it stopped, as in a terminal.
            const bool written = out.Flush();
            errors.Write(block.Text);
            return written;
        }
        return out.Write(block.Text);
    };
    if (errors.Terminal() && range.End - range.Begin > 1) {
        callbacks.Progress = [&](std::uint64_t done) { progress.Update(done); };
    }

    SweepEnd end = RunOrderedSweep(range.Begin, range.End, options.Jobs, callbacks, interrupted);
    if (!out.Flush()) {
        end = SweepEnd::SinkFailed;
    }
    errors.WipeProgress();
    switch (end) {
    case SweepEnd::SinkFailed:
        return WriteFailure(errors, out.Error());
    case SweepEnd::Interrupted:
        errors.Report("pid-trace: interrupted");
        return 130;
    case SweepEnd::Completed:
        break;
    }
#if PID_PICTURES
    const QSize size(options.PlotSize.Width, options.PlotSize.Height);
    if (chart && WritePicture(*picture, chart->Draw(size, picture->Format()), errors,
                              *options.PlotPath) != 0) {
        return 1;
    }
    if (!mapValues.empty() &&
        WritePicture(
            *picture,
            DrawHeatMap(GridHeatMap(options, grid, std::move(mapValues)), size, picture->Format()),
            errors, *options.PlotPath) != 0) {
        return 1;
    }
#endif
    return reported ? 1 : 0;
}

int TuneGains(const TraceOptions& options, ErrorStream& errors,
              [[maybe_unused]] PictureFile* picture) {
    const SweepGrid grid(options.Texts, options.Sweep, options.Separator);
    const TuneSettings settings{*options.Tune, options.Seed,      options.Jobs,
                                options.Runs,  options.Separator, options.SettleFraction};
#if PID_PICTURES
    std::vector<double> mapValues(picture != nullptr ? grid.PointCount() : 0);
    const auto seen = [&](std::uint64_t point, const RunMetrics& last) {
        if (!mapValues.empty()) {
            mapValues[point] = MapValue(last, settings.Metric);
        }
    };
#else
    const auto seen = [](std::uint64_t, const RunMetrics&) {};
#endif
    const TuneResult tuned = Tune(grid, settings, interrupted, seen);
    if (tuned.Interrupted) {
        errors.Report("pid-trace: interrupted");
        return 130;
    }
    errors.Report("pid-trace: the search took " +
                  std::to_string((tuned.GridPoints + tuned.SearchPoints) * options.Runs) +
                  " runs (" + std::to_string(tuned.GridPoints) + " grid points, " +
                  std::to_string(tuned.SearchPoints) + " points of the optimiser, " +
                  std::to_string(options.Runs) + " per point)");

    // The best point, printed as a sweep prints a point.
    DescriptorWriter out(STDOUT_FILENO);
    if (!out.Write(SummaryHeader(grid.Axes()))) {
        return WriteFailure(errors, out.Error());
    }
    DirectOutput lines(out, errors);
    const ReportShown shown = [&errors](std::string_view report) { return errors.Shown(report); };
    const PointOutcome outcome = WritePoint(options, grid, tuned.Texts, lines, shown);
    if (lines.Failed() || !out.Flush()) {
        return WriteFailure(errors, out.Error());
    }
#if PID_PICTURES
    if (picture != nullptr) {
        // The map marks the tuned point, which may lie between the grid's points.
        const PictureApplication pictures;
        HeatMap map = GridHeatMap(options, grid, std::move(mapValues));
        const auto valueOf = [&](const SweepAxis& axis) {
            return ParseNumber(tuned.Texts[Slot(axis.Input)], options.Separator).RoundToDouble();
        };
        map.BestAcross = valueOf(grid.Axes()[0]);
        map.BestUp = valueOf(grid.Axes()[1]);
        map.Best = MapValue(outcome.Last, settings.Metric);
        const QSize size(options.PlotSize.Width, options.PlotSize.Height);
        if (WritePicture(*picture, DrawHeatMap(map, size, picture->Format()), errors,
                         *options.PlotPath) != 0) {
            return 1;
        }
    }
#endif
    return outcome.Reported ? 1 : 0;
}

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

} // namespace

int main(int argc, char** argv) {
    ErrorStream errors;
    if (!StandardStreamsOpen(errors)) {
        return 1;
    }
    const ParsedCommandLine command = ParseCommandLine(argc, argv);
    if (!command.Options) {
        if (!command.UsageProblem.empty()) {
            errors.Report("pid-trace: " + command.UsageProblem);
            errors.Write(ShortUsage());
        } else if (!std::cout.flush()) {
            return WriteFailure(errors, errno);
        }
        return command.ExitStatus;
    }
    const TraceOptions& options = *command.Options;
#if PID_PICTURES
    std::unique_ptr<PictureFile> picture;
    if (options.PlotPath) {
        std::string problem;
        picture = PictureFile::Open(*options.PlotPath, problem);
        if (!picture) {
            errors.Report("pid-trace: " + problem);
            errors.Write(ShortUsage());
            return 2;
        }
    }
    PictureFile* const pictureFile = picture.get();
#else
    PictureFile* const pictureFile = nullptr;
#endif
    CatchInterrupt();
    return options.Tune ? TuneGains(options, errors, pictureFile)
                        : Sweep(options, errors, pictureFile);
}
