// SPDX-License-Identifier: MIT
#pragma once

#include <span>

// The chart series a run addresses, by their position in the chart.
enum class SeriesIndex { PreviousPid = 0, Pid = 1, Error = 2, Output = 3 };

// The chart as a run addresses it: the window's chart, a picture drawn without a window, or
// nothing at all for tools that only count.
class ChartFeed {
public:
    virtual ~ChartFeed() = default;
    virtual void ClearSeries(SeriesIndex series) = 0;
    // The series shows the trace, one point per step of the run.
    virtual void ShowTrace(SeriesIndex series, std::span<const double> buffer) = 0;
};
