// SPDX-License-Identifier: MIT
#pragma once

#include "explore/OrderedSweep.h"
#include "explore/PointSession.h"
#include "explore/SweepGrid.h"
#include "tools/pid-trace/TraceOptions.h"

#include <functional>
#include <string>
#include <string_view>

// The streams of a point's output.
inline constexpr int kOutputStream = 0;
inline constexpr int kErrorStream = 1;

struct PointOutcome {
    bool Reported = false; // a run or the start-up reported an error
    RunMetrics Last;       // the last run's metrics
};

// Turns an error report into the line standard error shows (escaped for a terminal).
using ReportShown = std::function<std::string(std::string_view report)>;

// Performs a point's start-up and runs and writes their lines (step or summary lines, and the
// error reports) as the options say; `chart` sees the last run's chart operations.
PointOutcome WritePoint(const TraceOptions& options, const SweepGrid& grid, const InputTexts& texts,
                        PointOutput& out, const ReportShown& shown, ChartFeed* chart = nullptr);
