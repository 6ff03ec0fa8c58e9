// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/SimulationState.h"

class TChart;

// Sets up a chart as the window's transient chart: its place in the window, the title, the
// legend, the frame and the four series Series1 ... Series4 (previous regulator signal,
// regulator signal, error, process output), addressed by index 0 ... 3.
void ConfigureTransientChart(TChart& chart);

// Replaces the points of the series with the whole buffer: entry j becomes the point
// (j, buffer[j]). Only marks the chart for a redraw.
void ShowTrace(TChart& chart, int series, const TraceBuffer& buffer);
