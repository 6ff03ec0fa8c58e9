// SPDX-License-Identifier: MIT
#include "analysis/OrderedSweep.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace {

// The output of a batch next in line goes on in blocks of this size, and a batch aims at about
// this much output.
constexpr std::size_t kHandOnBytes = 64 * 1024;
// Output computed ahead of the next point in line, all batches together, before no new batch
// is claimed; one batch behind the next one holds its share of it (within these bounds) before
// it waits for its turn.
constexpr std::size_t kLookAheadBytes = 32 * 1024 * 1024;
constexpr std::size_t kSmallestHold = 256 * 1024;
constexpr std::size_t kLargestHold = 1024 * 1024;
constexpr std::uint64_t kLargestBatch = 256;

// Finished output waiting for its turn.
struct Finished {
    std::uint64_t End;
    std::vector<OutputBlock> Blocks;
    std::size_t Bytes;
};

class Sweep {
public:
    Sweep(std::uint64_t begin, std::uint64_t end, unsigned jobs, const SweepCallbacks& callbacks,
          const std::atomic<bool>& interrupt)
        : end_(end), window_(SweepWindow(jobs)),
          largestBatch_(
              std::clamp<std::uint64_t>((end - begin) / (32ull * jobs), 1, kLargestBatch)),
          hold_(std::clamp<std::size_t>(kLookAheadBytes / std::max(1u, jobs), kSmallestHold,
                                        kLargestHold)),
          callbacks_(callbacks), interrupt_(interrupt), nextClaim_(begin), turn_(begin),
          begin_(begin) {}

    void Work();
    SweepEnd Finish();

private:
    class Output;

    bool stopping() const { return ending_.load() || interrupt_.load(); }
    // Waits for `ready`; an interrupt or a failed sink arrives without a notification, so look
    // again now and then.
    template <class Ready> void waitFor(std::unique_lock<std::mutex>& lock, Ready ready) {
        while (!changed_.wait_for(lock, std::chrono::milliseconds(50), ready)) {
        }
    }
    // Whether a worker may claim more points: within the window in points and in bytes, or
    // nothing in flight at all.
    bool mayClaim() const {
        return nextClaim_ == turn_ || (nextClaim_ < turn_ + window_ && buffered_ < kLookAheadBytes);
    }
    // Points the next batch takes: about kHandOnBytes of output, as the last batch wrote; one
    // until a batch has told.
    std::uint64_t batchSize() const {
        if (!bytesPerPoint_) {
            return 1;
        }
        const std::uint64_t fitting = kHandOnBytes / std::max<std::size_t>(1, *bytesPerPoint_);
        return std::clamp<std::uint64_t>(fitting, 1, largestBatch_);
    }
    // Hands blocks to the sink. Only the thread whose output is next in line calls it, without
    // the lock, so the other workers go on meanwhile.
    void hand(std::vector<OutputBlock>& blocks);
    // The output of points [first, last) is complete (`written` bytes in all, `uncounted` of
    // them not yet in buffered_): it waits, or it goes out with whatever waited behind it.
    void finishBatch(std::uint64_t first, std::uint64_t last, std::size_t uncounted,
                     std::size_t written, Finished finished);

    const std::uint64_t end_;
    // Points computed ahead of the next one in line, at most.
    const std::uint64_t window_;
    // Consecutive points a worker claims at once at most, so that the workers rarely meet at
    // the lock: 256 summary points take about a millisecond, 16 took so little that fifteen
    // workers queued at the lock and slept in the kernel.
    const std::uint64_t largestBatch_;
    // Output a batch behind the next one in line holds before it waits for its turn.
    const std::size_t hold_;
    const SweepCallbacks& callbacks_;
    const std::atomic<bool>& interrupt_;

    std::mutex mutex_;
    // Workers waiting for room to claim points.
    std::condition_variable changed_;
    std::uint64_t nextClaim_;
    std::uint64_t turn_;
    const std::uint64_t begin_;
    // Output held for points not yet handed on, as the batches last told.
    std::size_t buffered_ = 0;
    std::optional<std::size_t> bytesPerPoint_;
    // Batches that wait for their turn before they write more, by first point.
    std::map<std::uint64_t, std::condition_variable*> holders_;
    // Finished batches waiting for their turn, by first point.
    std::map<std::uint64_t, Finished> waiting_;
    std::atomic<bool> sinkFailed_ = false;
    std::exception_ptr failure_;
    // A failed sink or a failed point: every worker stops.
    std::atomic<bool> ending_ = false;
};

class Sweep::Output final : public PointOutput {
public:
    // The output of a batch of points, the first of them given.
    Output(Sweep& sweep, std::uint64_t first) : sweep_(sweep), first_(first) {}

    void Write(int stream, std::string_view text) override {
        if (blocks_.empty() || blocks_.back().Stream != stream) {
            blocks_.push_back({stream, std::string()});
        }
        blocks_.back().Text.append(text);
        bytes_ += text.size();
        written_ += text.size();
        if (bytes_ - counted_ >= kHandOnBytes) {
            handOnIfAllowed();
        }
    }

    bool Stopping() const override { return sweep_.stopping(); }

    Finished Take(std::uint64_t end) { return {end, std::move(blocks_), bytes_}; }
    std::size_t Written() const { return written_; }
    // Bytes not yet counted in the sweep's look-ahead.
    std::size_t Uncounted() const { return bytes_ - counted_; }

private:
    void handOnIfAllowed() {
        std::unique_lock lock(sweep_.mutex_);
        sweep_.buffered_ += bytes_ - counted_;
        counted_ = bytes_;
        if (bytes_ >= sweep_.hold_ && sweep_.turn_ != first_) {
            // Woken alone when the turn comes, so a thousand waiting workers cost nothing.
            sweep_.holders_.emplace(first_, &turnCame_);
            while (!turnCame_.wait_for(lock, std::chrono::milliseconds(50), [&] {
                return sweep_.turn_ == first_ || sweep_.stopping();
            })) {
            }
            sweep_.holders_.erase(first_);
        }
        if (sweep_.stopping()) {
            drop(lock);
        } else if (sweep_.turn_ == first_) {
            // Next in line: the turn stays here until this batch finishes.
            lock.unlock();
            sweep_.hand(blocks_);
            lock.lock();
            drop(lock);
        }
    }

    void drop(std::unique_lock<std::mutex>&) {
        sweep_.buffered_ -= counted_;
        blocks_.clear();
        bytes_ = counted_ = 0;
        sweep_.changed_.notify_one();
    }

    Sweep& sweep_;
    std::uint64_t first_;
    std::condition_variable turnCame_;
    std::vector<OutputBlock> blocks_;
    std::size_t bytes_ = 0;
    // Of bytes_, those counted in the sweep's buffered_.
    std::size_t counted_ = 0;
    // Everything the batch wrote, handed on or not.
    std::size_t written_ = 0;
};

void Sweep::hand(std::vector<OutputBlock>& blocks) {
    for (const OutputBlock& block : blocks) {
        if (!sinkFailed_ && !callbacks_.Consume(block)) {
            sinkFailed_ = true;
            ending_ = true;
        }
    }
    blocks.clear();
}

void Sweep::finishBatch(std::uint64_t first, std::uint64_t last, std::size_t uncounted,
                        std::size_t written, Finished finished) {
    std::unique_lock lock(mutex_);
    buffered_ += uncounted;
    bytesPerPoint_ = written / (last - first);
    if (first != turn_) {
        waiting_.emplace(first, std::move(finished));
        return;
    }
    for (;;) {
        lock.unlock();
        hand(finished.Blocks);
        lock.lock();
        buffered_ -= finished.Bytes;
        turn_ = finished.End;
        const auto next = waiting_.find(turn_);
        if (next == waiting_.end() || stopping()) {
            break;
        }
        finished = std::move(next->second);
        waiting_.erase(next);
    }
    if (callbacks_.Progress && !stopping()) {
        callbacks_.Progress(turn_ - begin_);
    }
    if (const auto holder = holders_.find(turn_); holder != holders_.end()) {
        holder->second->notify_one();
    }
    changed_.notify_one();
}

void Sweep::Work() {
    for (;;) {
        std::uint64_t first = 0, last = 0;
        {
            std::unique_lock lock(mutex_);
            waitFor(lock, [&] { return stopping() || nextClaim_ == end_ || mayClaim(); });
            if (stopping() || nextClaim_ == end_) {
                return;
            }
            first = nextClaim_;
            last = std::min(end_, first + batchSize());
            nextClaim_ = last;
            // Claimers are woken one at a time; each passes on what room is left.
            if (nextClaim_ != end_ && mayClaim()) {
                changed_.notify_one();
            }
        }
        Output output(*this, first);
        try {
            for (std::uint64_t point = first; point < last && !stopping();) {
                if (callbacks_.ProduceSeveral) {
                    const std::uint64_t next = std::min(last, point + kPointsTogether);
                    callbacks_.ProduceSeveral(point, next, output);
                    point = next;
                } else {
                    callbacks_.Produce(point, output);
                    ++point;
                }
            }
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!failure_) {
                failure_ = std::current_exception();
            }
            ending_ = true;
            changed_.notify_all();
            return;
        }
        if (stopping()) {
            std::lock_guard lock(mutex_);
            changed_.notify_all();
            return;
        }
        const std::size_t uncounted = output.Uncounted();
        const std::size_t written = output.Written();
        finishBatch(first, last, uncounted, written, output.Take(last));
    }
}

SweepEnd Sweep::Finish() {
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    if (sinkFailed_) {
        return SweepEnd::SinkFailed;
    }
    return turn_ == end_ ? SweepEnd::Completed : SweepEnd::Interrupted;
}

} // namespace

SweepEnd RunOrderedSweep(std::uint64_t begin, std::uint64_t end, unsigned jobs,
                         const SweepCallbacks& callbacks, const std::atomic<bool>& interrupt) {
    Sweep sweep(begin, end, jobs, callbacks, interrupt);
    const std::uint64_t threads = std::min<std::uint64_t>(jobs, end - begin);
    // std::thread joined by hand: Emscripten 3.1.6's C++ library has no std::jthread.
    std::vector<std::thread> workers;
    for (std::uint64_t t = 0; threads > 1 && t < threads; ++t) {
        try {
            workers.emplace_back([&sweep] { sweep.Work(); });
        } catch (const std::system_error&) {
            // The system gives no more threads; the ones running share the points.
            break;
        }
    }
    if (workers.empty()) {
        sweep.Work();
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    return sweep.Finish();
}

std::uint64_t SweepWindow(unsigned jobs) {
    // Some milliseconds of work for every job, so that a sink that stops for a moment (a full
    // pipe, a slow reader) does not stop the workers; the bytes ahead stay bounded all the same.
    return std::max<std::uint64_t>(256, 1024ull * jobs);
}
