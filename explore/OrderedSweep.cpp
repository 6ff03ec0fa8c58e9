// SPDX-License-Identifier: MIT
#include "explore/OrderedSweep.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// A batch next in line hands its output on in blocks of this size; one behind it may hold this
// much before it waits for its turn.
constexpr std::size_t kHandOnBytes = 64 * 1024;
constexpr std::size_t kHoldBytes = 1024 * 1024;
constexpr std::uint64_t kLargestBatch = 16;

class Sweep {
public:
    Sweep(std::uint64_t begin, std::uint64_t end, unsigned jobs, const SweepCallbacks& callbacks,
          const std::atomic<bool>& interrupt)
        : end_(end), window_(SweepWindow(jobs)),
          batch_(std::clamp<std::uint64_t>((end - begin) / (32ull * jobs), 1, kLargestBatch)),
          callbacks_(callbacks), interrupt_(interrupt), nextClaim_(begin), turn_(begin),
          begin_(begin) {}

    void Work();
    SweepEnd Finish();

private:
    class Output;

    bool stopping() const { return ending_.load() || interrupt_.load(); }
    // Waits for `ready`; an interrupt arrives without a notification, so look again now and then.
    template <class Ready> void waitFor(std::unique_lock<std::mutex>& lock, Ready ready) {
        while (!changed_.wait_for(lock, std::chrono::milliseconds(50), ready)) {
        }
    }
    // Hands blocks to the sink; the caller holds the lock and is next in line.
    void hand(std::vector<OutputBlock>& blocks);
    // The output of points [first, last) is complete.
    void finishBatch(std::uint64_t first, std::uint64_t last, std::vector<OutputBlock>& blocks);

    const std::uint64_t end_;
    // Points computed ahead of the next one in line, at most.
    const std::uint64_t window_;
    // Consecutive points a worker claims at once, so that the workers rarely meet at the lock.
    const std::uint64_t batch_;
    const SweepCallbacks& callbacks_;
    const std::atomic<bool>& interrupt_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t nextClaim_;
    std::uint64_t turn_;
    const std::uint64_t begin_;
    // Finished batches waiting for their turn, by first point: the end and the output.
    std::map<std::uint64_t, std::pair<std::uint64_t, std::vector<OutputBlock>>> waiting_;
    bool sinkFailed_ = false;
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
        if (bytes_ >= kHandOnBytes) {
            handOnIfAllowed();
        }
    }

    bool Stopping() const override { return sweep_.stopping(); }

    std::vector<OutputBlock>& Blocks() { return blocks_; }

private:
    void handOnIfAllowed() {
        std::unique_lock lock(sweep_.mutex_);
        if (bytes_ >= kHoldBytes) {
            sweep_.waitFor(lock, [&] { return sweep_.turn_ == first_ || sweep_.stopping(); });
        }
        if (sweep_.turn_ == first_ && !sweep_.stopping()) {
            sweep_.hand(blocks_);
            bytes_ = 0;
        } else if (sweep_.stopping()) {
            blocks_.clear();
            bytes_ = 0;
        }
    }

    Sweep& sweep_;
    std::uint64_t first_;
    std::vector<OutputBlock> blocks_;
    std::size_t bytes_ = 0;
};

void Sweep::hand(std::vector<OutputBlock>& blocks) {
    for (const OutputBlock& block : blocks) {
        if (!sinkFailed_ && !callbacks_.Consume(block)) {
            sinkFailed_ = true;
            ending_ = true;
            changed_.notify_all();
        }
    }
    blocks.clear();
}

void Sweep::finishBatch(std::uint64_t first, std::uint64_t last, std::vector<OutputBlock>& blocks) {
    std::unique_lock lock(mutex_);
    if (first != turn_) {
        waiting_.emplace(first, std::pair(last, std::move(blocks)));
        return;
    }
    hand(blocks);
    turn_ = last;
    for (auto next = waiting_.find(turn_); next != waiting_.end(); next = waiting_.find(turn_)) {
        hand(next->second.second);
        turn_ = next->second.first;
        waiting_.erase(next);
    }
    if (callbacks_.Progress && !stopping()) {
        callbacks_.Progress(turn_ - begin_);
    }
    changed_.notify_all();
}

void Sweep::Work() {
    for (;;) {
        std::uint64_t first = 0, last = 0;
        {
            std::unique_lock lock(mutex_);
            waitFor(lock, [&] {
                return stopping() || nextClaim_ == end_ || nextClaim_ < turn_ + window_;
            });
            if (stopping() || nextClaim_ == end_) {
                return;
            }
            first = nextClaim_;
            last = std::min(end_, first + batch_);
            nextClaim_ = last;
        }
        Output output(*this, first);
        try {
            for (std::uint64_t point = first; point < last && !stopping(); ++point) {
                callbacks_.Produce(point, output);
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
        finishBatch(first, last, output.Blocks());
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
    std::vector<std::jthread> workers;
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
    workers.clear();
    return sweep.Finish();
}

std::uint64_t SweepWindow(unsigned jobs) {
    return std::max<std::uint64_t>(256, 64ull * jobs);
}
