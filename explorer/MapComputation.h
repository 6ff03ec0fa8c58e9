// SPDX-License-Identifier: MIT
#pragma once

#include "analysis/SweepGrid.h"
#include "analysis/Tuner.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

// One map of a metric over a grid of two fields, computed on a thread of its own that spreads
// the points over every core; a tune also searches the grid's box for the best point. Ending
// the computation early (Cancel, or destroying it) stops the points promptly.
class MapComputation final {
public:
    MapComputation(SweepGrid grid, TuneSettings settings, bool tune);
    ~MapComputation();
    MapComputation(const MapComputation&) = delete;
    MapComputation& operator=(const MapComputation&) = delete;

    void Cancel() { cancel_ = true; }
    const SweepGrid& Grid() const { return grid_; }
    const TuneSettings& Settings() const { return settings_; }
    bool Tuning() const { return tune_; }
    std::uint64_t Done() const { return done_; }
    // Whether the thread has ended; only then are the values and the result to be read.
    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    bool Cancelled() const { return cancel_; }

    // One value per grid point (the metric's cost, not a number where the run stopped).
    const std::vector<double>& Values() const { return values_; }
    const std::optional<TuneResult>& Tuned() const { return tuned_; }
    // Where a tuned point lies in the box and the metric one percent to each side of it, as
    // pid-trace --tune reports them; empty without a tuned point.
    const std::vector<TunedNeighbourhood>& TunedSurroundings() const { return surroundings_; }
    // The first point of the lowest finite value, found once when the map is finished (a
    // window asks for it at every change it shows); none before, or without a finite value.
    std::optional<std::uint64_t> BestPoint() const { return best_; }

private:
    void compute();
    void computeMap();
    std::optional<std::uint64_t> lowestPoint() const;

    SweepGrid grid_;
    TuneSettings settings_;
    bool tune_;
    std::vector<double> values_;
    std::optional<TuneResult> tuned_;
    std::vector<TunedNeighbourhood> surroundings_;
    std::optional<std::uint64_t> best_;
    std::atomic<bool> cancel_ = false;
    std::atomic<std::uint64_t> done_ = 0;
    std::atomic<bool> finished_ = false;
    std::thread worker_;
};
