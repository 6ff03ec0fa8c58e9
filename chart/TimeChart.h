// SPDX-License-Identifier: MIT
#pragma once

#include "analysis/StepSamples.h"
#include "simulation/ChartFeed.h"

#include <span>

#include <QPointF>
#include <QVector>

class TChart;

// The transient chart over time, as pid-explorer shows it and pid-trace draws it: the main
// window's four series at the times of their samples in seconds, the setpoint each step's error
// was taken against as a line and, with measurement noise, the output as the regulator measured
// it. Step k's output y_k lies at t = kT (T = kTimeStep); its error, its regulator signal and the
// measured output they come from at (k - 1)T, the time of the output they were taken from.
enum class TimeSeries { Setpoint = 4, Measured = 5 };
// The series of a run on the chart over time; any other curve (a pin) comes after them.
constexpr int kTimeChartSeries = 6;

// The window's title and frame, its four series (the first called what it shows over time, the
// previous run's regulator signal) and the setpoint's and the measured output's series, each
// listed in the legend only while it has something to show.
void ConfigureTimeChart(TChart& chart);

// A trace's points at the times of its samples, as the series it is shown in has them.
QVector<QPointF> TimePoints(SeriesIndex series, std::span<const double> buffer);
// Shows a trace at its samples' times; the previous run's signal is listed in the legend with it.
void ShowTimeTrace(TChart& chart, SeriesIndex series, std::span<const double> buffer);
// Empties a series and leaves the previous run's signal out of the legend.
void ClearTimeTrace(TChart& chart, SeriesIndex series);
// The setpoint as a staircase over the steps' times, and the measured output when it was noisy.
void ShowStepSamples(TChart& chart, const StepSamples& samples);

// The step whose output lies nearest to the time t, among steps 1 ... `steps`.
int StepNearest(long double t, int steps);

// A run's chart operations shown over time, with its steps seen for the setpoint and the
// measured output; the previous run's signal only when the run follows another press, since a
// first press's is the zeros of a fresh start-up.
class TimeChartFeed final : public ChartFeed, public StepObserver {
public:
    TimeChartFeed(TChart& chart, bool afterAnotherPress)
        : chart_(chart), afterAnotherPress_(afterAnotherPress) {}

    void ClearSeries(SeriesIndex series) override;
    void ShowTrace(SeriesIndex series, std::span<const double> buffer) override;
    void StepCompleted(const StepRecord& record) override { samples_.StepCompleted(record); }

    // Gives the chart the steps seen so far.
    void ShowSteps() { ShowStepSamples(chart_, samples_); }

private:
    TChart& chart_;
    bool afterAnotherPress_;
    StepSamples samples_;
};
