// SPDX-License-Identifier: MIT
#pragma once

#include "analysis/FieldInputs.h"
#include "analysis/RunMetrics.h"
#include "analysis/SweepGrid.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TuneMetric {
    Iae,
    Ise,
    Itae,
    Overshoot,
    OvershootPct,
    RiseTime,
    SettlingTime,
    SteadyStateError,
    // Of a load disturbance: NA where the run has none.
    LoadPeak,
    LoadPeakTime,
    LoadReturnTime
};

std::optional<TuneMetric> FindMetric(std::string_view name);
std::string_view MetricName(TuneMetric metric);
// The metrics' names, separated by spaces, for messages.
std::string MetricList();

// The figure a metric judges a run by: the column's value, the steady-state error's magnitude;
// empty where the run has no such value.
std::optional<double> MetricFigure(const RunMetrics& metrics, TuneMetric metric);

// The value a search minimises: the metric's figure, with a run that stopped on an error and a
// run without the figure (or with an infinite one) worse than any other.
double MetricCost(const RunMetrics& metrics, TuneMetric metric);

// How a run stands in a search besides its cost: a run without the figure (NA, or stopped on an
// error) is worse than one with an infinite figure, which is worse than any finite one.
enum class MetricStanding { Finite, Infinite, Missing };
MetricStanding StandingOf(const RunMetrics& metrics, TuneMetric metric);

// Whether the metric counts whole steps (a time): flat between them, so that a local search
// finds no slope; these are searched on the grid alone, which a person can make as fine as the
// answer needs (a grid point costs microseconds, on every core).
bool IsStepValued(TuneMetric metric);

// The metric a map shows for a point's last run (as the search judges it): not a number where
// the run stopped, -infinite where it has no such value (NA), infinite where it is infinite.
double MapValue(const RunMetrics& last, TuneMetric metric);

struct TuneSettings {
    TuneMetric Metric = TuneMetric::Iae;
    std::uint32_t Seed = 1; // NLopt seeds its generator from 32 bits
    unsigned Jobs = 1;
    std::uint64_t Runs = 1; // presses per point; the last one is judged
    char32_t Separator = U'.';
    MetricsSettings Metrics;
};

struct TuneResult {
    InputTexts Texts; // the best point's texts, ready to type
    double Cost = 0.0;
    // False when no point tried has the metric (every one NA or stopped): Texts are then no
    // answer.
    bool HasMetric = false;
    std::uint64_t GridPoints = 0;
    std::uint64_t SearchPoints = 0;  // points the optimiser tried after the grid
    std::uint64_t StoppedPoints = 0; // points of either whose last run stopped on an error
    bool GridOnly = false;           // a step-valued metric, searched on the grid alone
    bool Interrupted = false;
};

// The metrics of a point's last run: a fresh start-up with the texts, then `runs` presses, or
// fewer once `interrupt` is set (the caller then discards the metrics).
RunMetrics LastRunMetrics(const InputTexts& texts, const TuneSettings& settings,
                          const std::atomic<bool>* interrupt = nullptr);
double PointCost(const InputTexts& texts, const TuneSettings& settings);

// Finds the texts within the box of the grid's axes that minimise the metric. The grid's points
// are evaluated first and the search starts from the best of them, so the result is never worse
// than the grid's best. Deterministic for a given seed, whatever the number of jobs. Each grid
// point's last run is shown to `onGridPoint`, from several threads at once.
// How a tuned value sits in its box: on an edge, and the metric one percent to each side.
enum class TunedEdge { Inside, Bottom, Top };
struct TunedNeighbourhood {
    FieldInput Input;
    TunedEdge Edge = TunedEdge::Inside;
    // The value is 0, where one percent of it is no step at all: the probes lie one percent of
    // the box's range to each side instead.
    bool OfTheRange = false;
    // The texts of the value times 0.99 and times 1.01 (or 0 -+ 1 % of the range), and the last
    // run's metrics there.
    std::string BelowText;
    RunMetrics Below;
    std::string AboveText;
    RunMetrics Above;
};

// For each searched axis (a range of more than one value), how the tuned texts' value of it lies.
std::vector<TunedNeighbourhood> Neighbourhood(const SweepGrid& grid, const TuneSettings& settings,
                                              const InputTexts& tuned);

TuneResult
Tune(const SweepGrid& grid, const TuneSettings& settings, const std::atomic<bool>& interrupt,
     const std::function<void(std::uint64_t point, const RunMetrics& last)>& onGridPoint = {});
