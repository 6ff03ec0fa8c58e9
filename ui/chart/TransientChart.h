#pragma once

class TChart;

// Sets up a chart as the window's transient chart: title, legend and the four series
// Series1 ... Series4 (previous regulator signal, regulator signal, error, process output).
void ConfigureTransientChart(TChart& chart);
