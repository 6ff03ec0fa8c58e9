// SPDX-License-Identifier: MIT
// pid-trace: performs regulator runs as the window would from start-up and prints them as
// tab-separated values; sweeps grids of field texts, tunes gains and draws pictures.

#include "explore/OrderedSweep.h"
#include "explore/PointSession.h"
#include "explore/SweepGrid.h"
#include "explore/Tuner.h"
#include "tools/pid-trace/PictureOutput.h"
#include "tools/pid-trace/TraceOptions.h"
#include "tools/pid-trace/TraceOutput.h"
#include "ui/NumberText.h"
#include "ui/ReportText.h"
#include "ui/plot/HeatMap.h"
#include "ui/plot/TransientPicture.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kOut = 0;
constexpr int kErr = 1;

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

// Standard error as a person reads it: escaped on a terminal, byte-exact elsewhere, with the
// progress line (terminals only) wiped before anything else is written.
class ErrorStream {
public:
    ErrorStream() : terminal_(isatty(STDERR_FILENO) == 1) {}

    bool Terminal() const { return terminal_; }

    // Writes whole lines; each line's text may come from the user.
    void Lines(std::string_view text) {
        wipeProgress();
        if (!terminal_) {
            writer_.Write(text);
            writer_.Flush();
            return;
        }
        std::string shown;
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            shown += EscapeForTerminal(text.substr(0, end));
            shown += '\n';
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        }
        writer_.Write(shown);
        writer_.Flush();
    }

    void Progress(std::string_view line) {
        writer_.Write("\r\x1b[K");
        writer_.Write(line);
        writer_.Flush();
        progressShown_ = true;
    }

private:
    void wipeProgress() {
        if (progressShown_) {
            writer_.Write("\r\x1b[K");
            progressShown_ = false;
        }
    }

    bool terminal_;
    bool progressShown_ = false;
    DescriptorWriter writer_{STDERR_FILENO};
};

// Points done, total, rate and time left, at most a few times a second.
class ProgressLine {
public:
    ProgressLine(ErrorStream& errors, std::uint64_t total) : errors_(errors), total_(total) {}

    void Update(std::uint64_t done) {
        const auto now = Clock::now();
        if (now - shown_ < std::chrono::milliseconds(200) && done != total_) {
            return;
        }
        shown_ = now;
        const double seconds = std::chrono::duration<double>(now - start_).count();
        const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
        const double left = rate > 0 ? static_cast<double>(total_ - done) / rate : 0.0;
        errors_.Progress(std::to_string(done) + "/" + std::to_string(total_) + " points, " +
                         std::to_string(std::llround(rate)) + " points/s, " +
                         std::to_string(std::llround(left)) + " s left");
    }

private:
    using Clock = std::chrono::steady_clock;
    ErrorStream& errors_;
    std::uint64_t total_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point shown_{};
};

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

struct PointOutcome {
    bool Reported = false; // a run or the start-up reported an error
    RunMetrics Last;       // the last run's metrics
};

// Performs a point's runs and writes their lines; `chart` sees the last run's chart operations.
PointOutcome WritePoint(const TraceOptions& options, const SweepGrid& grid, const InputTexts& texts,
                        PointOutput& out, ChartFeed* chart = nullptr) {
    const std::string prefix = SweptPrefix(grid, texts);
    PointSession session(texts, options.Separator, options.SettleFraction);
    PointOutcome outcome;
    if (session.StartupError()) {
        out.Write(kErr, ReportText(*session.StartupError()) + '\n');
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
        out.Write(kOut, lines);
        if (report.Error) {
            out.Write(kErr, ReportText(*report.Error) + '\n');
            outcome.Reported = true;
        }
    }
    return outcome;
}

int WriteFailure(ErrorStream& errors, int error) {
    errors.Lines(std::string("pid-trace: cannot write the output: ") + std::strerror(error) + '\n');
    return 1;
}

// The metric a heat map shows for a point; not a number where the run stopped.
double MapValue(const RunMetrics& last, TuneMetric metric) {
    const double cost = MetricCost(last, metric);
    return cost == std::numeric_limits<double>::max() ? std::nan("") : cost;
}

HeatMap MapOf(const TraceOptions& options, const SweepGrid& grid, std::vector<double> values) {
    HeatMap map;
    map.Metric = QString::fromUtf8(MetricName(options.Tune.value_or(TuneMetric::Iae)));
    HeatMapAxis* axes[2] = {&map.Across, &map.Up};
    for (std::size_t a = 0; a < 2; ++a) {
        const SweepAxis& axis = grid.Axes()[a];
        axes[a]->Name = QString::fromUtf8(InputName(axis.Input));
        for (std::uint64_t j = 0; j < axis.Count; ++j) {
            axes[a]->Values.push_back(axis.Value(j));
        }
    }
    map.Values = std::move(values);
    map.Separator = options.Separator;
    std::size_t best = 0;
    for (std::size_t point = 0; point < map.Values.size(); ++point) {
        if (std::isfinite(map.Values[point]) &&
            !(map.Values[point] >= map.Values[best] && std::isfinite(map.Values[best]))) {
            best = point;
        }
    }
    const std::size_t up = map.Up.Values.size();
    map.BestAcross = map.Across.Values[best / up];
    map.BestUp = map.Up.Values[best % up];
    map.Best = map.Values[best];
    return map;
}

int WritePicture(PictureFile& file, const QByteArray& bytes, ErrorStream& errors,
                 const std::string& path) {
    if (!file.Write(bytes)) {
        errors.Lines("pid-trace: cannot write the picture '" + path + "': " + std::strerror(errno) +
                     '\n');
        return 1;
    }
    return 0;
}

int Sweep(const TraceOptions& options, ErrorStream& errors, PictureFile* picture) {
    const SweepGrid grid(options.Texts, options.Sweep, options.Separator);
    const PointRange range = ShardRange(grid.PointCount(), options.ShardIndex, options.ShardCount);
    DescriptorWriter out(STDOUT_FILENO);
    if (options.ShardIndex == 1 &&
        !out.Write(options.Summary ? SummaryHeader(grid.Axes()) : StepHeader())) {
        return WriteFailure(errors, out.Error());
    }

    // A picture of one point is its chart; of a grid, a heat map of the points' last runs.
    std::optional<PictureApplication> pictures;
    std::optional<TransientPicture> chart;
    std::vector<double> mapValues;
    if (picture != nullptr) {
        pictures.emplace();
        if (grid.Axes().empty()) {
            chart.emplace();
        } else {
            mapValues.resize(grid.PointCount());
        }
    }
    const TuneMetric mapMetric = options.Tune.value_or(TuneMetric::Iae);

    std::atomic<bool> reported = false;
    ProgressLine progress(errors, range.End - range.Begin);
    SweepCallbacks callbacks;
    callbacks.Produce = [&](std::uint64_t point, PointOutput& pointOut) {
        InputTexts texts;
        grid.TextsAt(point, texts);
        const PointOutcome outcome =
            WritePoint(options, grid, texts, pointOut, chart ? &*chart : nullptr);
        if (outcome.Reported) {
            reported = true;
        }
        if (!mapValues.empty()) {
            mapValues[point] = MapValue(outcome.Last, mapMetric);
        }
    };
    callbacks.Consume = [&](const OutputBlock& block) {
        if (block.Stream == kErr) {
            // A report follows the lines of the run it stopped, as in a terminal.
            const bool written = out.Flush();
            errors.Lines(block.Text);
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
    errors.Lines("");
    switch (end) {
    case SweepEnd::SinkFailed:
        return WriteFailure(errors, out.Error());
    case SweepEnd::Interrupted:
        errors.Lines("pid-trace: interrupted\n");
        return 130;
    case SweepEnd::Completed:
        break;
    }
    const QSize size(options.PlotSize.Width, options.PlotSize.Height);
    if (chart && WritePicture(*picture, chart->Draw(size, picture->Format()), errors,
                              *options.PlotPath) != 0) {
        return 1;
    }
    if (!mapValues.empty() && WritePicture(*picture,
                                           DrawHeatMap(MapOf(options, grid, std::move(mapValues)),
                                                       size, picture->Format()),
                                           errors, *options.PlotPath) != 0) {
        return 1;
    }
    return reported ? 1 : 0;
}

int TuneGains(const TraceOptions& options, ErrorStream& errors, PictureFile* picture) {
    const SweepGrid grid(options.Texts, options.Sweep, options.Separator);
    const TuneSettings settings{*options.Tune, options.Seed,      options.Jobs,
                                options.Runs,  options.Separator, options.SettleFraction};
    std::vector<double> mapValues(picture != nullptr ? grid.PointCount() : 0);
    const TuneResult tuned =
        Tune(grid, settings, interrupted, [&](std::uint64_t point, const RunMetrics& last) {
            if (!mapValues.empty()) {
                mapValues[point] = MapValue(last, settings.Metric);
            }
        });
    if (tuned.Interrupted) {
        errors.Lines("pid-trace: interrupted\n");
        return 130;
    }
    errors.Lines("pid-trace: the search took " +
                 std::to_string((tuned.GridPoints + tuned.SearchPoints) * options.Runs) +
                 " runs (" + std::to_string(tuned.GridPoints) + " grid points, " +
                 std::to_string(tuned.SearchPoints) + " points of the optimiser, " +
                 std::to_string(options.Runs) + " per point)\n");

    // The best point, printed as a sweep prints a point.
    DescriptorWriter out(STDOUT_FILENO);
    if (!out.Write(SummaryHeader(grid.Axes()))) {
        return WriteFailure(errors, out.Error());
    }
    class Lines final : public PointOutput {
    public:
        Lines(DescriptorWriter& out, ErrorStream& errors) : out_(out), errors_(errors) {}
        void Write(int stream, std::string_view text) override {
            if (stream == kErr) {
                failed_ = !out_.Flush();
                errors_.Lines(text);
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
    } lines(out, errors);
    const PointOutcome outcome = WritePoint(options, grid, tuned.Texts, lines);
    if (lines.Failed() || !out.Flush()) {
        return WriteFailure(errors, out.Error());
    }
    if (picture != nullptr) {
        // The map marks the tuned point, which may lie between the grid's points.
        const PictureApplication pictures;
        HeatMap map = MapOf(options, grid, std::move(mapValues));
        const auto valueOf = [&](const SweepAxis& axis) {
            return static_cast<double>(
                ParseNumber(tuned.Texts[Slot(axis.Input)], options.Separator));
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
    return outcome.Reported ? 1 : 0;
}

// Output written to a closed standard output would land in whatever file is opened next.
bool StandardStreamsOpen(ErrorStream& errors) {
    if (fcntl(STDERR_FILENO, F_GETFD) == -1) {
        open("/dev/null", O_WRONLY);
    }
    if (fcntl(STDOUT_FILENO, F_GETFD) == -1) {
        WriteFailure(errors, EBADF);
        return false;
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
            errors.Lines("pid-trace: " + command.UsageProblem + '\n');
            errors.Lines(ShortUsage());
        } else if (!std::cout.flush()) {
            return WriteFailure(errors, errno);
        }
        return command.ExitStatus;
    }
    const TraceOptions& options = *command.Options;
    std::unique_ptr<PictureFile> picture;
    if (options.PlotPath) {
        std::string problem;
        picture = PictureFile::Open(*options.PlotPath, problem);
        if (!picture) {
            errors.Lines("pid-trace: " + problem + '\n');
            errors.Lines(ShortUsage());
            return 2;
        }
    }
    CatchInterrupt();
    return options.Tune ? TuneGains(options, errors, picture.get())
                        : Sweep(options, errors, picture.get());
}
