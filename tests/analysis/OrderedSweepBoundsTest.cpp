// SPDX-License-Identifier: MIT
// What the ordered sweep promises about its claims and the output it holds: points claimed many
// at a time once a batch has told its size, at most 32 MiB of output held ahead of the sink, and
// a batch behind the next one in line holding its share of that, 32 MiB / jobs within 256 KiB
// to 1 MiB, before it waits for its turn.
#include "analysis/OrderedSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * kKiB;

struct ClaimCase {
    const char* Name;
    std::size_t BytesPerPoint;
    std::uint64_t FirstBatch; // the points claimed after the first one, which is always alone
};

void PrintTo(const ClaimCase& c, std::ostream* out) {
    *out << c.Name;
}

class OrderedSweepClaims : public testing::TestWithParam<ClaimCase> {};

// On one job the sweep runs on this thread, so its claims show in the points each call of
// ProduceSeveral is given: the first claim is one point; later ones take as many points as make
// about 64 KiB of output (at most 256, and no more than a 32nd of the sweep), handed over
// kPointsTogether at a time.
TEST_P(OrderedSweepClaims, TakeAsManyPointsAsMakeAHandOnBlock) {
    const ClaimCase& c = GetParam();
    constexpr std::uint64_t kPoints = 10'000;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    SweepCallbacks callbacks;
    callbacks.ProduceSeveral = [&](std::uint64_t first, std::uint64_t last, PointOutput& out) {
        calls.emplace_back(first, last);
        for (std::uint64_t point = first; point < last; ++point) {
            out.Write(0, std::string(c.BytesPerPoint, 'x'));
        }
    };
    callbacks.Consume = [](const OutputBlock&) { return true; };
    const std::atomic<bool> interrupt = false;
    ASSERT_EQ(RunOrderedSweep(0, kPoints, 1, callbacks, interrupt), SweepEnd::Completed);

    std::vector<std::pair<std::uint64_t, std::uint64_t>> expected = {{0, 1}};
    for (std::uint64_t batch = 1; batch < kPoints; batch += c.FirstBatch) {
        const std::uint64_t batchEnd = std::min(kPoints, batch + c.FirstBatch);
        for (std::uint64_t point = batch; point < batchEnd; point += kPointsTogether) {
            expected.emplace_back(point, std::min(batchEnd, point + kPointsTogether));
        }
    }
    EXPECT_EQ(calls, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, OrderedSweepClaims,
                         testing::Values(ClaimCase{"SmallPointsTheLargestBatch", 10, 256},
                                         ClaimCase{"AKilobyteSixtyFourPoints", 1024, 64},
                                         ClaimCase{"AHandOnBlockAlone", 64 * 1024, 1}),
                         [](const testing::TestParamInfo<ClaimCase>& info) {
                             return info.param.Name;
                         });

// Counts, for every point, the bytes it wrote that the sink has not taken, while the sink holds
// the first block it is given until the workers have nothing more to write.
class HeldSink {
public:
    // A point's output, each byte the point's letter, so the sink knows whose bytes it takes;
    // counted before it is written, as the write is where a batch waits.
    void Write(std::uint64_t point, PointOutput& out, std::size_t bytes) {
        const std::string piece(bytes, Letter(point));
        {
            const std::lock_guard lock(mutex_);
            held_[piece[0]] += bytes;
            total_ += bytes;
            changed_.notify_all();
        }
        out.Write(0, piece);
    }

    // Holds the first block until `reached` says the workers came as far as they should, then
    // for as long as they still write (a bound that does not hold shows by writing on).
    bool
    Consume(const OutputBlock& block,
            const std::function<bool(const std::map<char, std::size_t>&, std::size_t)>& reached) {
        std::unique_lock lock(mutex_);
        if (first_) {
            first_ = false;
            // Not a timing: the waits end as soon as the output is there; the limits only keep a
            // failing engine from hanging the test.
            reachedInTime_ = changed_.wait_for(lock, std::chrono::seconds(20),
                                               [&] { return reached(held_, total_ - taken_); });
            for (std::size_t seen = total_; changed_.wait_for(lock, std::chrono::milliseconds(200),
                                                              [&] { return total_ != seen; });
                 seen = total_) {
            }
            heldWhileWaiting_ = held_;
            aheadWhileWaiting_ = total_ - taken_;
        }
        held_[block.Text[0]] -= block.Text.size();
        taken_ += block.Text.size();
        return true;
    }

    bool ReachedInTime() const { return reachedInTime_; }
    const std::map<char, std::size_t>& HeldWhileWaiting() const { return heldWhileWaiting_; }
    std::size_t AheadWhileWaiting() const { return aheadWhileWaiting_; }
    static char Letter(std::uint64_t point) { return static_cast<char>('A' + point % 26); }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<char, std::size_t> held_;
    std::size_t total_ = 0;
    std::size_t taken_ = 0;
    bool first_ = true;
    bool reachedInTime_ = false;
    std::map<char, std::size_t> heldWhileWaiting_;
    std::size_t aheadWhileWaiting_ = 0;
};

struct HoldCase {
    const char* Name;
    unsigned Jobs;
    std::size_t Hold;
};

void PrintTo(const HoldCase& c, std::ostream* out) {
    *out << c.Name;
}

class OrderedSweepHold : public testing::TestWithParam<HoldCase> {};

// Points of 4 MiB in 64 KiB pieces, one point a batch: while the sink holds the first, every
// batch behind it writes exactly its hold and waits.
TEST_P(OrderedSweepHold, ABatchBehindTheLineHoldsItsShareAndWaits) {
    const HoldCase& c = GetParam();
    constexpr std::uint64_t kPoints = 16;
    constexpr std::size_t kPiece = 64 * kKiB;
    HeldSink sink;
    SweepCallbacks callbacks;
    callbacks.Produce = [&](std::uint64_t point, PointOutput& out) {
        for (std::size_t written = 0; written < 4 * kMiB && !out.Stopping(); written += kPiece) {
            sink.Write(point, out, kPiece);
        }
    };
    const std::uint64_t behind = std::min<std::uint64_t>(c.Jobs, kPoints) - 1;
    callbacks.Consume = [&](const OutputBlock& block) {
        return sink.Consume(block, [&](const std::map<char, std::size_t>& held, std::size_t) {
            std::uint64_t full = 0;
            for (std::uint64_t point = 1; point <= behind; ++point) {
                const auto found = held.find(HeldSink::Letter(point));
                full += found != held.end() && found->second >= c.Hold ? 1 : 0;
            }
            return full == behind;
        });
    };
    const std::atomic<bool> interrupt = false;
    ASSERT_EQ(RunOrderedSweep(0, kPoints, c.Jobs, callbacks, interrupt), SweepEnd::Completed);
    EXPECT_TRUE(sink.ReachedInTime()) << "the batches behind did not hold their share";
    for (std::uint64_t point = 1; point <= behind; ++point) {
        EXPECT_EQ(sink.HeldWhileWaiting().at(HeldSink::Letter(point)), c.Hold) << "point " << point;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OrderedSweepHold,
    testing::Values(HoldCase{"FourJobsAtMostAMebibyte", 4, 1 * kMiB},
                    HoldCase{"SixtyFourJobsAThirtySecondOfTheLookAhead", 64, 512 * kKiB},
                    HoldCase{"TwoHundredFiftySixJobsAtLeastAQuarterMebibyte", 256, 256 * kKiB}),
    [](const testing::TestParamInfo<HoldCase>& info) { return info.param.Name; });

// Points of 200 KiB, each below any batch's hold, so they finish and wait for their turn: while
// the sink holds the first block the workers go on until 32 MiB are held ahead, and stop
// there, though the window in points would let them compute 600 MB.
TEST(OrderedSweepLookAhead, HoldsAtMost32MiBAheadOfTheSink) {
    constexpr unsigned kJobs = 3;
    constexpr std::size_t kPoint = 200 * kKiB;
    constexpr std::size_t kPiece = 10 * kKiB;
    constexpr std::size_t kLookAhead = 32 * kMiB;
    HeldSink sink;
    SweepCallbacks callbacks;
    callbacks.Produce = [&](std::uint64_t point, PointOutput& out) {
        for (std::size_t written = 0; written < kPoint && !out.Stopping(); written += kPiece) {
            sink.Write(point, out, kPiece);
        }
    };
    callbacks.Consume = [&](const OutputBlock& block) {
        return sink.Consume(block, [&](const std::map<char, std::size_t>&, std::size_t ahead) {
            return ahead >= kLookAhead - kMiB;
        });
    };
    const std::atomic<bool> interrupt = false;
    ASSERT_EQ(RunOrderedSweep(0, 4000, kJobs, callbacks, interrupt), SweepEnd::Completed);
    EXPECT_TRUE(sink.ReachedInTime()) << "the workers stopped early";
    // The claims made just below the bound finish their points.
    EXPECT_LE(sink.AheadWhileWaiting(), kLookAhead + kJobs * kPoint);
}

} // namespace
