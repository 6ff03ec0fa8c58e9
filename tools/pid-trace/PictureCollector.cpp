// SPDX-License-Identifier: MIT
#include "tools/pid-trace/PictureCollector.h"

#include "ui/look/ProgramLanguage.h"

#include "pictures/HeatMap.h"
#include "pictures/TransientPicture.h"
#include "text/NumberText.h"
#include "tools/pid-trace/PictureOutput.h"
#include "tools/pid-trace/Signals.h"

#include <cmath>
#include <optional>
#include <vector>

// A picture of one point is its chart; of a grid, a heat map of the points' last runs.
struct PictureCollector::Drawing {
    // The members are built before this body runs, so the Qt application already exists when a
    // translation is installed or a chart made. A grid without axes is a single point and gets
    // Transient; any other gets one slot in MapValues for each of its points.
    Drawing(const TraceOptions& options, const SweepGrid& grid, std::unique_ptr<PictureFile> file)
        : Options(options), Grid(grid), File(std::move(file)) {
        if (grid.Axes().empty() && options.PlotWindowLook) {
            // The window's chart, in the window's Russian whatever the language.
            Transient.emplace(options.Separator, ChartLook::Window, options.Runs > 1);
        } else if (grid.Axes().empty()) {
            // pid-explorer's chart, in the user's language as pid-explorer speaks it.
            InstallUserTranslation();
            Transient.emplace(options.Separator, ChartLook::OverTime, options.Runs > 1);
        } else {
            // A heat map speaks the user's language, as pid-explorer does.
            InstallUserTranslation();
            MapValues.resize(grid.PointCount());
        }
    }

    QByteArray Draw() {
        const QSize size(Options.PlotSize.Width, Options.PlotSize.Height);
        if (Transient) {
            return Transient->Draw(size, File->Format());
        }
        // The values are moved out, so a heat map can be drawn once only, and whatever needs
        // MapValues has to read it before.
        HeatMap map = GridHeatMap(Options, Grid, std::move(MapValues));
        if (Tuned) {
            RingTunedPoint(map, Grid, Tuned->Texts, Tuned->Value);
        }
        return DrawHeatMap(map, size, File->Format());
    }

    struct TunedMark {
        InputTexts Texts;
        double Value;
    };

    // Options and Grid are references, so both objects passed to Open must outlive the collector.
    const TraceOptions& Options;
    const SweepGrid& Grid;
    std::unique_ptr<PictureFile> File;
    // Declared ahead of Transient, so that it is built before the chart and destroyed after it.
    PictureApplication Application;
    std::optional<TransientPicture> Transient;
    // Stays empty for a single point, which is how See and MarkTuned tell that there is no heat
    // map to fill.
    std::vector<double> MapValues;
    std::optional<TunedMark> Tuned;
};

std::unique_ptr<PictureCollector>
PictureCollector::Open(const TraceOptions& options, const SweepGrid& grid, std::string& problem) {
    if (!options.PlotPath) {
        // A collector without a drawing is still a valid object; a null result is left to mean
        // that the file could not be opened.
        return std::unique_ptr<PictureCollector>(new PictureCollector(nullptr));
    }
    std::unique_ptr<PictureFile> file = PictureFile::Open(*options.PlotPath, problem);
    if (!file) {
        return nullptr;
    }
    // Drawing, and with it the Qt application, is made only once the file is open.
    return std::unique_ptr<PictureCollector>(
        new PictureCollector(std::make_unique<Drawing>(options, grid, std::move(file))));
}

PictureCollector::PictureCollector(std::unique_ptr<Drawing> drawing)
    : drawing_(std::move(drawing)) {}

// Defined here, where Drawing is a complete type, as the unique_ptr needs in order to delete it.
PictureCollector::~PictureCollector() = default;

// The pointer leads into the drawing, so it must not be used after the collector is gone.
ChartFeed* PictureCollector::Chart() {
    return drawing_ && drawing_->Transient ? &drawing_->Transient->Feed() : nullptr;
}

StepObserver* PictureCollector::ChartSteps() {
    return drawing_ && drawing_->Transient ? drawing_->Transient->Steps() : nullptr;
}

void PictureCollector::See(std::uint64_t point, const RunMetrics& last) {
    if (drawing_ && !drawing_->MapValues.empty()) {
        // Threads need no lock here: the vector has its full size from the start, and each point
        // writes only its own element.
        drawing_->MapValues[point] =
            MapValue(last, drawing_->Options.Tune.value_or(TuneMetric::Iae));
    }
}

void PictureCollector::MarkTuned(const InputTexts& texts, const RunMetrics& last) {
    if (!drawing_ || drawing_->MapValues.empty()) {
        return;
    }
    // The same metric as in See, Iae when none is tuned for, so the mark's value is comparable
    // with the map's.
    drawing_->Tuned = {texts, MapValue(last, drawing_->Options.Tune.value_or(TuneMetric::Iae))};
}

namespace {

bool OffLogScale(double v) {
    // 0 and -1 are off the scale, 0.001 is on it; NaN and the infinities are not refused here.
    return std::isfinite(v) && v <= 0.0;
}

std::string LogScaleRefusal(const TraceOptions& options, double value, const std::string& where) {
    return "--plot-scale log cannot show " +
           std::string(MetricName(options.Tune.value_or(TuneMetric::Iae))) + " " +
           FormatNumber(value, options.Separator) + " at " + where +
           ": a log scale has no place for values of 0 or less";
}

// The first value a log scale cannot show, with where it lies, as a sentence for the user.
std::optional<std::string> LogScaleProblem(const TraceOptions& options, const SweepGrid& grid,
                                           const std::vector<double>& values,
                                           std::optional<double> tuned) {
    // Goes in point order, so the lowest point number is the one reported. A single point's chart
    // has no values here, and the loop does nothing.
    for (std::uint64_t point = 0; point < values.size(); ++point) {
        const double v = values[point];
        if (OffLogScale(v)) {
            InputTexts texts;
            grid.TextsAt(point, texts);
            std::string where;
            // Joins each axis's name and its text at this point with commas, as in "name 1, name
            // 2" for two axes.
            for (const SweepAxis& axis : grid.Axes()) {
                where += (where.empty() ? "" : ", ") + std::string(InputName(axis.Input)) + " " +
                         texts[Slot(axis.Input)];
            }
            return LogScaleRefusal(options, v, where);
        }
    }
    // Checked apart from the grid, since the tuned point may lie between its points and its value
    // is not among theirs.
    if (tuned && OffLogScale(*tuned)) {
        return LogScaleRefusal(options, *tuned, "the tuned point");
    }
    return std::nullopt;
}

} // namespace

PictureEnd PictureCollector::Finish(ErrorStream& errors) {
    if (!drawing_) {
        return PictureEnd::Done;
    }
    if (drawing_->Options.PlotLogScale) {
        const std::optional<double> tuned =
            drawing_->Tuned ? std::optional(drawing_->Tuned->Value) : std::nullopt;
        // This has to come before Draw, which moves MapValues away.
        if (const auto problem =
                LogScaleProblem(drawing_->Options, drawing_->Grid, drawing_->MapValues, tuned)) {
            errors.Report("pid-trace: " + *problem);
            return PictureEnd::Refused;
        }
    }
    // Lives until the function returns, so it covers both drawing and writing, but not the scale
    // check above.
    const EndAtInterrupt atOnce;
    try {
        // Draw finishes before the file's Write begins. Only a WholeFileError becomes NotWritten;
        // other exceptions pass on to the caller.
        drawing_->File->Write(drawing_->Draw());
    } catch (const WholeFileError& error) {
        errors.Report("pid-trace: cannot write the picture '" + drawing_->File->Path() +
                      "': " + error.Reason());
        return PictureEnd::NotWritten;
    }
    return PictureEnd::Done;
}
