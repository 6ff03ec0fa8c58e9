// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/SimulationState.h"

// The chart series a run addresses, by their position in the chart.
enum class SeriesIndex { PreviousPid = 0, Pid = 1, Error = 2, Output = 3 };

// The chart as a run addresses it: the window's chart, a picture drawn without a window, or
// nothing at all for tools that only count.
class ChartFeed {
public:
    virtual ~ChartFeed() = default;
    virtual void ClearSeries(SeriesIndex series) = 0;
    virtual void ShowTrace(SeriesIndex series, const TraceBuffer& buffer) = 0;
};
