// SPDX-License-Identifier: MIT
#pragma once

#include "analysis/FieldInputs.h"
#include "analysis/SweepGrid.h"
#include "analysis/Tuner.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct PictureSize {
    int Width = 769;
    int Height = 465;
};

// Everything pid-trace was asked to do, checked.
struct TraceOptions {
    InputTexts Texts = DefaultInputTexts();
    char32_t Separator = U'.';
    // The decimal mark of the stored doubles and metrics printed: a point, or the separator
    // (--numbers regional).
    std::string NumberMark = ".";
    std::uint64_t Runs = 1;
    bool Summary = false;
    MetricsSettings Metrics;
    std::vector<SweepAxis> Sweep;
    unsigned Jobs = 1;
    std::uint64_t ShardIndex = 1;
    std::uint64_t ShardCount = 1;
    std::optional<TuneMetric> Tune;
    std::uint32_t Seed = 1;
    std::optional<std::string> PlotPath;
    PictureSize PlotSize;
    bool PlotLogScale = false; // a heat map's colours follow the metric's logarithm
    // A run's picture is the main window's Chart1 rather than pid-explorer's chart over time.
    bool PlotWindowLook = false;
};

// The outcome of reading the command line: options to act on, or an exit status after the help
// or the version was printed, or after a usage error, whose problem is to go to standard error
// followed by the short usage.
struct ParsedCommandLine {
    std::optional<TraceOptions> Options;
    int ExitStatus = 0;
    std::string UsageProblem;
};

std::string_view ShortUsage();

ParsedCommandLine ParseCommandLine(int argc, char** argv);
