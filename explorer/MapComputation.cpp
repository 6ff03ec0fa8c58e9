// SPDX-License-Identifier: MIT
#include "explorer/MapComputation.h"

#include "analysis/OrderedSweep.h"

#include <cmath>
#include <limits>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Computes one map on a worker thread that the constructor starts and the destructor cancels and
// joins. The worker fills values_ either through the tuner's callback or through a plain ordered
// sweep, then picks the lowest point. Cancellation and progress pass between threads as atomics;
// the other results are published by finished_, set last.
constexpr int kMapNice = 10;

} // namespace

MapComputation::MapComputation(SweepGrid grid, TuneSettings settings, bool tune)
    : grid_(std::move(grid)), settings_(settings), tune_(tune),
      values_(grid_.PointCount(), std::nan("")) {
    worker_ = std::thread([this] { compute(); });
}

MapComputation::~MapComputation() {
    // Set before the join, which would otherwise wait for the whole computation.
    cancel_ = true;
    worker_.join();
}

void MapComputation::compute() {
    // The map's threads, which inherit this one's priority, give way to the window's: input is
    // answered at once while every core computes.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kMapNice);
    if (tune_) {
        tuned_ =
            Tune(grid_, settings_, cancel_, [this](std::uint64_t point, const RunMetrics& last) {
                values_[point] = MapValue(last, settings_.Metric);
                ++done_;
            });
        if (tuned_->HasMetric && !tuned_->Interrupted && !cancel_) {
            surroundings_ = Neighbourhood(grid_, settings_, tuned_->Texts);
        }
    } else {
        computeMap();
    }
    if (!cancel_) {
        best_ = lowestPoint();
    }
    // Set even after a cancel. The release pairs with the acquire in Finished(), so a reader that
    // sees true also sees the values, tuned_ and best_.
    finished_.store(true, std::memory_order_release);
}

void MapComputation::computeMap() {
    SweepCallbacks callbacks;
    callbacks.Produce = [this](std::uint64_t point, PointOutput&) {
        InputTexts texts;
        grid_.TextsAt(point, texts);
        values_[point] = MapValue(LastRunMetrics(texts, settings_), settings_.Metric);
    };
    // Produce has already stored the value, so no output is left to handle.
    callbacks.Consume = [](const OutputBlock&) { return true; };
    callbacks.Progress = [this](std::uint64_t done) { done_ = done; };
    RunOrderedSweep(0, grid_.PointCount(), settings_.Jobs, callbacks, cancel_);
}

std::optional<std::uint64_t> MapComputation::lowestPoint() const {
    std::optional<std::uint64_t> best;
    for (std::uint64_t point = 0; point < values_.size(); ++point) {
        // NaN and infinities are passed over, and the strict comparison keeps the first of equals:
        // NaN, 3, 2, 2 gives point 2.
        if (std::isfinite(values_[point]) && (!best || values_[point] < values_[*best])) {
            best = point;
        }
    }
    return best;
}
