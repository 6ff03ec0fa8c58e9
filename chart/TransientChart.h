// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ChartFeed.h"
#include "simulation/SimulationState.h"

class TChart;

// Sets up a chart as the window's transient chart: the title, the legend, the frame and the four
// series Series1 ... Series4 (previous regulator signal,
// regulator signal, error, process output), addressed by index 0 ... 3.
void ConfigureTransientChart(TChart& chart);

// Replaces the points of the series with the whole buffer: entry j becomes the point
// (j, buffer[j]). Only marks the chart for a redraw.
void ShowTrace(TChart& chart, int series, std::span<const double> buffer);

// A run's chart operations sent to a chart set up by ConfigureTransientChart: the window's
// Chart1 and every picture of it are fed through this one adapter.
class TransientChartFeed final : public ChartFeed {
public:
    explicit TransientChartFeed(TChart& chart) : chart_(chart) {}

    void ClearSeries(SeriesIndex series) override;
    void ShowTrace(SeriesIndex series, std::span<const double> buffer) override;

private:
    TChart& chart_;
};
