// SPDX-License-Identifier: MIT
#pragma once

#include "analysis/FieldInputs.h"
#include "analysis/RunMetrics.h"
#include "analysis/SweepGrid.h"
#include "simulation/ChartFeed.h"
#include "tools/pid-trace/ErrorStream.h"
#include "tools/pid-trace/TraceOptions.h"

#include <cstdint>
#include <memory>
#include <string>

// How drawing the picture ended: done (or none asked for), refused (a value the scale cannot
// show), or the file could not be written.
enum class PictureEnd { Done, Refused, NotWritten };

// What --plot draws after the runs: the chart of a single point's last run, or the heat map of a
// grid's last runs. Without --plot, and in a build without pictures (which refuses --plot), it
// collects and draws nothing.
class PictureCollector {
public:
    // Opens the picture file at once, so that an unwritable path is reported before any run:
    // nothing, with `problem` set, when it cannot be written.
    static std::unique_ptr<PictureCollector> Open(const TraceOptions& options,
                                                  const SweepGrid& grid, std::string& problem);
    ~PictureCollector();
    PictureCollector(const PictureCollector&) = delete;
    PictureCollector& operator=(const PictureCollector&) = delete;

    // The chart a single point's last run is to feed; nothing when none is drawn.
    ChartFeed* Chart();
    // What that run's steps are to be shown to; nothing when the chart does not need them.
    StepObserver* ChartSteps();
    // A grid point's last run; from several threads at once, each point once.
    void See(std::uint64_t point, const RunMetrics& last);
    // Marks the tuned point, which may lie between the grid's points, instead of the grid's best.
    void MarkTuned(const InputTexts& texts, const RunMetrics& last);
    // Draws the picture and puts it in the file's place; anything but Done once the reason is
    // reported. SIGINT meanwhile ends the program at once.
    PictureEnd Finish(ErrorStream& errors);

private:
    struct Drawing;
    explicit PictureCollector(std::unique_ptr<Drawing> drawing);

    std::unique_ptr<Drawing> drawing_; // nothing when no picture is drawn
};
