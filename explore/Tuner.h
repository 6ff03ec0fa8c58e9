// SPDX-License-Identifier: MIT
#pragma once

#include "explore/FieldInputs.h"
#include "explore/RunMetrics.h"
#include "explore/SweepGrid.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

enum class TuneMetric { Iae, Ise, Itae, Overshoot, SettlingStep };

std::optional<TuneMetric> FindMetric(std::string_view name);
std::string_view MetricName(TuneMetric metric);

// The value a search minimises: the metric, with a run that stopped on an error worse than any
// that completed, and for settling_step a run that never settled worse than any that did.
double MetricCost(const RunMetrics& metrics, TuneMetric metric);

// The metric a map shows for a point's last run: not a number where the run stopped, infinite
// where it completed with an infinite metric (which the search's cost puts at the worst).
double MapValue(const RunMetrics& last, TuneMetric metric);

struct TuneSettings {
    TuneMetric Metric = TuneMetric::Iae;
    std::uint32_t Seed = 1; // NLopt seeds its generator from 32 bits
    unsigned Jobs = 1;
    std::uint64_t Runs = 1; // presses per point; the last one is judged
    char32_t Separator = U'.';
    double SettleFraction = 0.02;
};

struct TuneResult {
    InputTexts Texts; // the best point's texts, ready to type
    double Cost = 0.0;
    std::uint64_t GridPoints = 0;
    std::uint64_t SearchPoints = 0; // points the optimiser tried after the grid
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
TuneResult
Tune(const SweepGrid& grid, const TuneSettings& settings, const std::atomic<bool>& interrupt,
     const std::function<void(std::uint64_t point, const RunMetrics& last)>& onGridPoint = {});
