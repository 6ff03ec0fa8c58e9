// SPDX-License-Identifier: MIT
#pragma once

#include "analysis/OrderedSweep.h"
#include "analysis/PointSession.h"
#include "analysis/SweepGrid.h"
#include "tools/pid-trace/TraceOptions.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The streams of a point's output.
inline constexpr int kOutputStream = 0;
inline constexpr int kErrorStream = 1;

struct PointOutcome {
    bool Reported = false; // a run or the start-up reported an error
    RunMetrics Last;       // the last run's metrics
};

// Turns an error report into the line standard error shows (escaped for a terminal).
using ReportShown = std::function<std::string(std::string_view report)>;

// What a picture of a point's last run is fed: its chart operations and, for a chart that needs
// them, its steps.
struct ChartInput {
    ChartFeed* Chart = nullptr;
    StepObserver* Steps = nullptr;
};

// Performs a point's start-up and runs and writes their lines (step or summary lines, and the
// error reports) as the options say; `chart` sees the last run.
PointOutcome WritePoint(const TraceOptions& options, const SweepGrid& grid, const InputTexts& texts,
                        PointOutput& out, const ReportShown& shown, ChartInput chart = {});

// The same for the grid's points [first, last), in point order, one outcome each. Summaries of
// a few runs are computed up to PointSession::kMostTogether points at a time, their steps taken
// in turn, with the same lines as one at a time.
std::vector<PointOutcome> WritePoints(const TraceOptions& options, const SweepGrid& grid,
                                      std::uint64_t first, std::uint64_t last, PointOutput& out,
                                      const ReportShown& shown, ChartInput chart = {});
