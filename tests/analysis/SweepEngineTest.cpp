// SPDX-License-Identifier: MIT
#include "analysis/OrderedSweep.h"
#include "analysis/SweepGrid.h"
#include "analysis/Tuner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Points that take uneven time, so that parallel workers finish out of order.
void UnevenPoint(std::uint64_t point, PointOutput& out) {
    std::this_thread::sleep_for(std::chrono::microseconds((point * 7919) % 300));
    out.Write(0, std::to_string(point) + " a\n");
    out.Write(1, std::to_string(point) + " report\n");
    out.Write(0, std::to_string(point) + " b\n");
}

std::string Sweep(unsigned jobs, std::uint64_t begin, std::uint64_t end) {
    std::string seen;
    SweepCallbacks callbacks;
    callbacks.Produce = UnevenPoint;
    // Where blocks begin and end is the engine's business; the lines and their streams are not.
    callbacks.Consume = [&](const OutputBlock& block) {
        for (std::size_t at = 0; at < block.Text.size();) {
            const std::size_t end = block.Text.find('\n', at) + 1;
            seen += std::to_string(block.Stream) + ":" + block.Text.substr(at, end - at);
            at = end;
        }
        return true;
    };
    const std::atomic<bool> interrupt = false;
    EXPECT_EQ(RunOrderedSweep(begin, end, jobs, callbacks, interrupt), SweepEnd::Completed);
    return seen;
}

TEST(OrderedSweep, OutputIsInPointOrderForEveryNumberOfJobs) {
    const std::string one = Sweep(1, 0, 300);
    EXPECT_EQ(one.substr(0, 26), "0:0 a\n1:0 report\n0:0 b\n0:1");
    EXPECT_EQ(Sweep(8, 0, 300), one);
    EXPECT_EQ(Sweep(3, 0, 100) + Sweep(5, 100, 300), one) << "blocks of the range concatenate";
}

TEST(OrderedSweep, PointsBehindTheNextOneWaitInsteadOfPilingUp) {
    // Each point writes 8 MiB; with eight workers an unbounded sweep would hold 64 MiB.
    std::atomic<std::size_t> held = 0, mostHeld = 0;
    SweepCallbacks callbacks;
    callbacks.Produce = [&](std::uint64_t, PointOutput& out) {
        const std::string chunk(64 * 1024, 'x');
        for (int k = 0; k < 128; ++k) {
            out.Write(0, chunk);
            const std::size_t now = held += chunk.size();
            for (std::size_t most = mostHeld;
                 now > most && !mostHeld.compare_exchange_weak(most, now);) {
            }
        }
    };
    std::uint64_t bytes = 0;
    callbacks.Consume = [&](const OutputBlock& block) {
        held -= block.Text.size();
        bytes += block.Text.size();
        return true;
    };
    const std::atomic<bool> interrupt = false;
    EXPECT_EQ(RunOrderedSweep(0, 16, 8, callbacks, interrupt), SweepEnd::Completed);
    EXPECT_EQ(bytes, 16u * 128 * 64 * 1024);
    EXPECT_LT(mostHeld.load(), 8u * 2 * 1024 * 1024);
}

// Holds the next point in line and records how far past it the workers start points meanwhile.
class HeldFirstPoint {
public:
    HeldFirstPoint(std::uint64_t first, std::uint64_t expectedReach)
        : first_(first), expectedReach_(expectedReach), furthest_(first) {}

    void Produce(std::uint64_t point, PointOutput& out) {
        {
            std::unique_lock lock(mutex_);
            furthest_ = std::max(furthest_, point);
            started_.notify_all();
            if (point == first_) {
                hold(lock);
            }
        }
        out.Write(0, std::to_string(point) + "\n");
    }

    std::uint64_t FurthestWhileHeld() const { return furthestWhileHeld_; }

private:
    // Until the others reach the window's end, then for as long as they still start points,
    // so that a sweep without a bound shows how far it would go.
    void hold(std::unique_lock<std::mutex>& lock) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        started_.wait_until(lock, deadline, [&] { return furthest_ >= expectedReach_; });
        for (std::uint64_t seen = furthest_; std::chrono::steady_clock::now() < deadline;
             seen = furthest_) {
            if (!started_.wait_for(lock, std::chrono::milliseconds(200),
                                   [&] { return furthest_ != seen; })) {
                break;
            }
        }
        furthestWhileHeld_ = furthest_;
    }

    const std::uint64_t first_;
    const std::uint64_t expectedReach_;
    std::mutex mutex_;
    std::condition_variable started_;
    std::uint64_t furthest_;
    std::uint64_t furthestWhileHeld_ = 0;
};

TEST(OrderedSweep, WorksAWindowOfPointsAheadOfTheNextOneInLine) {
    // A worker claims up to 256 points at once, and a sweep this long claims that many.
    constexpr std::uint64_t kClaim = 256;
    constexpr std::uint64_t kBegin = 1000, kEnd = 101'000;
    for (const unsigned jobs : {4u, 8u}) {
        const std::uint64_t window = SweepWindow(jobs);
        HeldFirstPoint held(kBegin, kBegin + window - kClaim);
        SweepCallbacks callbacks;
        callbacks.Produce = [&](std::uint64_t point, PointOutput& out) {
            held.Produce(point, out);
        };
        std::uint64_t lines = 0;
        callbacks.Consume = [&](const OutputBlock& block) {
            lines += std::count(block.Text.begin(), block.Text.end(), '\n');
            return true;
        };
        const std::atomic<bool> interrupt = false;
        EXPECT_EQ(RunOrderedSweep(kBegin, kEnd, jobs, callbacks, interrupt), SweepEnd::Completed);
        EXPECT_EQ(lines, kEnd - kBegin);
        const std::uint64_t ahead = held.FurthestWhileHeld() - kBegin;
        EXPECT_LE(ahead, window + kClaim - 2) << jobs << " jobs: a claim starts inside the window";
        EXPECT_GE(ahead, window - kClaim) << jobs << " jobs: the window is used";
    }
}

TEST(OrderedSweep, WorkersComputeAheadWhileTheSinkTakesItsTime) {
    // Points of 80 KB written in 10 KB pieces, as a point with many summary lines writes them.
    // While the sink still holds the first block, the other workers go on with the points
    // after it, as far as the look-ahead in bytes allows: they neither wait for the sink nor
    // stop after a few points of a claimed batch.
    constexpr unsigned kJobs = 4;
    constexpr std::uint64_t kAhead = 64;
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t computed = 0;
    SweepCallbacks callbacks;
    callbacks.Produce = [&](std::uint64_t, PointOutput& out) {
        const std::string piece(10 * 1000, 'x');
        for (int k = 0; k < 8; ++k) {
            out.Write(0, piece);
        }
        const std::lock_guard lock(mutex);
        ++computed;
        changed.notify_all();
    };
    bool first = true;
    bool cameAhead = false;
    callbacks.Consume = [&](const OutputBlock&) {
        if (first) {
            first = false;
            std::unique_lock lock(mutex);
            // Not a timing: the wait ends as soon as the points are there; the limit only keeps
            // a failing engine from hanging the test.
            cameAhead = changed.wait_for(lock, std::chrono::seconds(20),
                                         [&] { return computed >= kAhead; });
        }
        return true;
    };
    const std::atomic<bool> interrupt = false;
    EXPECT_EQ(RunOrderedSweep(0, 2000, kJobs, callbacks, interrupt), SweepEnd::Completed);
    EXPECT_TRUE(cameAhead) << "only " << computed << " points were computed behind the sink";
}

TEST(OrderedSweep, StopsOnAFailedSinkAnInterruptOrAFailedPoint) {
    const std::atomic<bool> calm = false;
    SweepCallbacks failing;
    failing.Produce = UnevenPoint;
    int consumed = 0;
    failing.Consume = [&](const OutputBlock&) { return ++consumed < 5; };
    EXPECT_EQ(RunOrderedSweep(0, 1'000'000, 4, failing, calm), SweepEnd::SinkFailed);
    EXPECT_EQ(consumed, 5);

    std::atomic<bool> interrupt = false;
    SweepCallbacks interrupted;
    interrupted.Produce = [&](std::uint64_t point, PointOutput& out) {
        if (point == 50) {
            interrupt = true;
        }
        UnevenPoint(point, out);
    };
    interrupted.Consume = [](const OutputBlock&) { return true; };
    EXPECT_EQ(RunOrderedSweep(0, 1'000'000, 4, interrupted, interrupt), SweepEnd::Interrupted);

    SweepCallbacks throwing;
    throwing.Produce = [](std::uint64_t point, PointOutput&) {
        if (point == 7) {
            throw std::runtime_error("point 7");
        }
    };
    throwing.Consume = [](const OutputBlock&) { return true; };
    EXPECT_THROW(RunOrderedSweep(0, 1'000'000, 4, throwing, calm), std::runtime_error);
}

TEST(SweepGrid, ValuesTextsAndRowMajorOrder) {
    const SweepGrid grid(DefaultInputTexts(),
                         {{FieldInput::Kp, 0.0, 2.0, 3}, {FieldInput::Ki, 1.0, 0.1, 4}}, U',');
    EXPECT_EQ(grid.PointCount(), 12u);
    InputTexts texts;
    grid.TextsAt(0, texts);
    EXPECT_EQ(texts[Slot(FieldInput::Kp)], "0");
    EXPECT_EQ(texts[Slot(FieldInput::Ki)], "1");
    grid.TextsAt(7, texts); // Kp index 1, Ki index 3
    EXPECT_EQ(texts[Slot(FieldInput::Kp)], "1");
    EXPECT_EQ(texts[Slot(FieldInput::Ki)], "0,1") << "the last value is TO";
    EXPECT_EQ(texts[Slot(FieldInput::Kd)], "0,1") << "unswept fields keep their texts";
    grid.TextsAt(5, texts);
    EXPECT_EQ(texts[Slot(FieldInput::Ki)], "0,7");
    EXPECT_EQ(SweepAxis({FieldInput::Kp, 0.0, 1.0, 3}).Value(1), 0.5);
    EXPECT_EQ(SweepAxis({FieldInput::Kp, 0.1, 0.2, 1}).Value(0), 0.1);
    // Evaluated in extended precision and rounded once, which double arithmetic misses
    // (it gives 0x1.7ffffffffffffp+0 and 0x1.47ae147ae147ap-1); the same on every build.
    EXPECT_EQ(SweepAxis({FieldInput::Kp, 0.1, 2.9, 7}).Value(3), 0x1.8p+0);
    EXPECT_EQ(SweepAxis({FieldInput::Kp, 0.1, 0.7, 11}).Value(9), 0x1.47ae147ae147bp-1);
}

TEST(SweepGrid, ShardsCoverTheGridInContiguousBlocks) {
    for (const std::uint64_t points : {1u, 7u, 100u}) {
        for (const std::uint64_t shards : {1u, 3u, 8u, 150u}) {
            std::uint64_t next = 0;
            for (std::uint64_t k = 1; k <= shards; ++k) {
                const PointRange range = ShardRange(points, k, shards);
                EXPECT_EQ(range.Begin, next);
                EXPECT_LE(range.End - range.Begin, points / shards + 1);
                next = range.End;
            }
            EXPECT_EQ(next, points) << points << " points in " << shards << " shards";
        }
    }
    EXPECT_TRUE(GridFits({{FieldInput::Kp, 0, 1, 1000}, {FieldInput::Ki, 0, 1, 1000000}}));
    EXPECT_FALSE(GridFits({{FieldInput::Kp, 0, 1, 1001}, {FieldInput::Ki, 0, 1, 1000000}}));
    EXPECT_FALSE(GridFits({{FieldInput::Kp, 0, 1, 1ull << 33}, {FieldInput::Ki, 0, 1, 1ull << 33}}))
        << "a product beyond 2^64 must not wrap around";
}

class Tuning : public testing::TestWithParam<TuneMetric> {};

// From an output of 0 the step to the setpoint 10 is not 0, so every metric has values; the
// load's have them with a load from step 50.
TEST_P(Tuning, NeverWorseThanTheGridAndReproducible) {
    InputTexts base = DefaultInputTexts();
    base[Slot(FieldInput::InitialOutput)] = "0";
    const bool ofTheLoad = GetParam() == TuneMetric::LoadPeak ||
                           GetParam() == TuneMetric::LoadPeakTime ||
                           GetParam() == TuneMetric::LoadReturnTime;
    if (ofTheLoad) {
        base[Slot(FieldInput::Disturbance)] = "2";
    }
    const SweepGrid grid(base, {{FieldInput::Kp, 0.0, 3.0, 4}, {FieldInput::Ki, 0.0, 2.0, 3}},
                         U',');
    const std::atomic<bool> interrupt = false;
    TuneSettings settings;
    settings.Metric = GetParam();
    settings.Separator = U',';
    settings.Jobs = 4;
    settings.Metrics.SettleFraction = 0.3; // some of these gains settle that near only
    double gridBest = 1e308;
    for (std::uint64_t point = 0; point < grid.PointCount(); ++point) {
        InputTexts texts;
        grid.TextsAt(point, texts);
        gridBest = std::min(gridBest, PointCost(texts, settings));
    }
    ASSERT_LT(gridBest, 1e308) << "a grid point has the figure";
    const TuneResult tuned = Tune(grid, settings, interrupt);
    EXPECT_LE(tuned.Cost, gridBest);
    EXPECT_EQ(PointCost(tuned.Texts, settings), tuned.Cost) << "the texts give the cost";
    EXPECT_TRUE(tuned.HasMetric);
    if (IsStepValued(GetParam())) {
        EXPECT_TRUE(tuned.GridOnly);
        EXPECT_EQ(tuned.SearchPoints, 0u) << "a time is searched on the grid alone";
        EXPECT_EQ(tuned.Cost, gridBest);
    } else {
        EXPECT_FALSE(tuned.GridOnly);
        EXPECT_GT(tuned.SearchPoints, 0u);
    }

    settings.Jobs = 1;
    const TuneResult again = Tune(grid, settings, interrupt);
    EXPECT_EQ(again.Texts, tuned.Texts);
    EXPECT_EQ(again.SearchPoints, tuned.SearchPoints);
}

INSTANTIATE_TEST_SUITE_P(Metrics, Tuning,
                         testing::Values(TuneMetric::Iae, TuneMetric::Ise, TuneMetric::Itae,
                                         TuneMetric::Overshoot, TuneMetric::OvershootPct,
                                         TuneMetric::RiseTime, TuneMetric::SettlingTime,
                                         TuneMetric::SteadyStateError, TuneMetric::LoadPeak,
                                         TuneMetric::LoadPeakTime, TuneMetric::LoadReturnTime),
                         [](const testing::TestParamInfo<TuneMetric>& info) {
                             return std::string(MetricName(info.param));
                         });

// A run without the figure, NA or stopped on an error, is worse than one whose figure is
// infinite, although the grid reaches it first and the search finds only infinite ones.
struct InfiniteAgainstMissing {
    std::string Name;
    std::vector<std::pair<FieldInput, std::string>> Texts;
    SweepAxis Axis; // its first point has no figure, its second an infinite one
    TuneMetric Metric;
};

void PrintTo(const InfiniteAgainstMissing& c, std::ostream* out) {
    *out << c.Name;
}

class TuningWithoutAFiniteFigure : public testing::TestWithParam<InfiniteAgainstMissing> {};

TEST_P(TuningWithoutAFiniteFigure, PrefersTheInfiniteFigure) {
    const InfiniteAgainstMissing& c = GetParam();
    InputTexts base = DefaultInputTexts();
    for (const auto& [input, text] : c.Texts) {
        base[Slot(input)] = text;
    }
    const SweepGrid grid(base, {c.Axis}, U',');
    TuneSettings settings;
    settings.Metric = c.Metric;
    settings.Separator = U',';
    settings.Jobs = 2;
    InputTexts missing, infinite;
    grid.TextsAt(0, missing);
    grid.TextsAt(1, infinite);
    ASSERT_EQ(StandingOf(LastRunMetrics(missing, settings), c.Metric), MetricStanding::Missing);
    ASSERT_EQ(StandingOf(LastRunMetrics(infinite, settings), c.Metric), MetricStanding::Infinite);
    const std::atomic<bool> interrupt = false;
    const TuneResult tuned = Tune(grid, settings, interrupt);
    EXPECT_TRUE(tuned.HasMetric);
    EXPECT_EQ(StandingOf(LastRunMetrics(tuned.Texts, settings), c.Metric),
              MetricStanding::Infinite);
    EXPECT_EQ(tuned.Texts, infinite) << "the first infinite point, before the search's";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TuningWithoutAFiniteFigure,
    testing::Values(
        // Kp 1E200 overflows u at step 1; below 1E108 u is bounded and e^2 = 1E400 is infinite.
        InfiniteAgainstMissing{
            "StoppedAgainstAnInfiniteIse",
            {{FieldInput::Setpoint, "1E200"}, {FieldInput::Ki, "0"}, {FieldInput::Kd, "0"}},
            {FieldInput::Kp, 1e200, 0.0, 2},
            TuneMetric::Ise},
        // From 0 a setpoint of 0 is no step (NA); one of 1E-320 is, and an overshoot of a few
        // units is beyond any percentage of it.
        InfiniteAgainstMissing{"NaAgainstAnInfinitePercentage",
                               {{FieldInput::InitialOutput, "0"}},
                               {FieldInput::Setpoint, 0.0, 1e-320, 2},
                               TuneMetric::OvershootPct}),
    [](const testing::TestParamInfo<InfiniteAgainstMissing>& info) { return info.param.Name; });

// The probes beside a tuned value of 0 lie 1 % of its range away, where 1 % of 0 would be 0.
TEST(TunedNeighbourhood, ProbesAZeroByOnePercentOfTheRange) {
    InputTexts base = DefaultInputTexts();
    base[Slot(FieldInput::InitialOutput)] = "0";
    const SweepGrid grid(base, {{FieldInput::Kp, 0.0, 3.0, 4}, {FieldInput::Ki, 2.0, -2.0, 3}},
                         U',');
    TuneSettings settings;
    settings.Separator = U',';
    InputTexts tuned = base;
    tuned[Slot(FieldInput::Kp)] = "0";
    tuned[Slot(FieldInput::Ki)] = "1,5";
    const std::vector<TunedNeighbourhood> found = Neighbourhood(grid, settings, tuned);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(found[0].OfTheRange);
    EXPECT_EQ(found[0].Edge, TunedEdge::Bottom);
    EXPECT_EQ(found[0].BelowText + ' ' + found[0].AboveText, "-0,03 0,03");
    EXPECT_FALSE(found[1].OfTheRange);
    EXPECT_EQ(found[1].BelowText + ' ' + found[1].AboveText, "1,485 1,515");
    tuned[Slot(FieldInput::Kp)] = "1";
    tuned[Slot(FieldInput::Ki)] = "0";
    const std::vector<TunedNeighbourhood> zeroKi = Neighbourhood(grid, settings, tuned);
    EXPECT_EQ(zeroKi[1].BelowText + ' ' + zeroKi[1].AboveText, "-0,04 0,04")
        << "a range from 2 down to -2 is 4 wide";
    EXPECT_EQ(zeroKi[1].Edge, TunedEdge::Inside);
}

// Grids whose best point no search can beat: every point costs the same, or the best one
// already has the least cost there is. The result must be that grid point, texts and cost.
struct UnbeatableGrid {
    std::string Name;
    std::vector<std::pair<FieldInput, std::string>> Texts;
    std::vector<SweepAxis> Axes;
    TuneMetric Metric;
    std::uint64_t BestPoint;
};

void PrintTo(const UnbeatableGrid& c, std::ostream* out) {
    *out << c.Name;
}

class TuningFromAnUnbeatableGrid : public testing::TestWithParam<UnbeatableGrid> {};

TEST_P(TuningFromAnUnbeatableGrid, KeepsTheGridsFirstBestPoint) {
    const UnbeatableGrid& c = GetParam();
    InputTexts base = DefaultInputTexts();
    for (const auto& [input, text] : c.Texts) {
        base[Slot(input)] = text;
    }
    const SweepGrid grid(base, c.Axes, U',');
    TuneSettings settings;
    settings.Metric = c.Metric;
    settings.Separator = U',';
    settings.Jobs = 4;
    InputTexts best;
    grid.TextsAt(c.BestPoint, best);
    const double bestCost = PointCost(best, settings);
    for (std::uint64_t point = 0; point < grid.PointCount(); ++point) {
        InputTexts texts;
        grid.TextsAt(point, texts);
        const double cost = PointCost(texts, settings);
        ASSERT_TRUE(point < c.BestPoint ? cost > bestCost : cost >= bestCost)
            << "the row's best point is the grid's first least cost, not point " << point;
    }
    const std::atomic<bool> interrupt = false;
    const TuneResult tuned = Tune(grid, settings, interrupt);
    EXPECT_GT(tuned.SearchPoints, 0u) << "the search ran";
    EXPECT_EQ(tuned.Texts, best);
    EXPECT_EQ(tuned.Cost, bestCost);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, TuningFromAnUnbeatableGrid,
    testing::Values(
        // With a bound of 0 every u is 0: the gains change nothing, so every point ties.
        UnbeatableGrid{"EveryPointTiesSoTheFirstWins",
                       {{FieldInput::OutputBound, "0"}},
                       {{FieldInput::Kp, 0.0, 3.0, 4}, {FieldInput::Ki, 0.0, 2.0, 3}},
                       TuneMetric::Iae,
                       0},
        // Only Kp = Kd = 0, the ninth point, never drives the output below the setpoint -5;
        // the search's points beside it do, or tie with it later.
        UnbeatableGrid{"OnlyALaterPointHasNoOvershoot",
                       {{FieldInput::Setpoint, "-5"}, {FieldInput::OutputBound, "200"}},
                       {{FieldInput::Kp, 30.0, 0.0, 4}, {FieldInput::Kd, 0.0, 6.0, 3}},
                       TuneMetric::Overshoot,
                       9},
        // No overshoot on a plateau of small Kd that the search finds again and again; its
        // first grid point is the seventh, at the far corner of the first row.
        UnbeatableGrid{"APlateauKeepsItsFirstGridPoint",
                       {{FieldInput::Setpoint, "-5"}, {FieldInput::OutputBound, "40"}},
                       {{FieldInput::Kd, 1.0, 0.0, 5}, {FieldInput::Kp, 0.0, 3.0, 7}},
                       TuneMetric::Overshoot,
                       6}),
    [](const testing::TestParamInfo<UnbeatableGrid>& info) { return info.param.Name; });

} // namespace
