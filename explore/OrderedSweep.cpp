// SPDX-License-Identifier: MIT
#include "explore/OrderedSweep.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

namespace {

// A point next in line hands its output on in blocks of this size; one behind it may hold this
// much before it waits for its turn.
constexpr std::size_t kHandOnBytes = 64 * 1024;
constexpr std::size_t kHoldBytes = 1024 * 1024;

class Sweep {
public:
    Sweep(std::uint64_t begin, std::uint64_t end, unsigned jobs, const SweepCallbacks& callbacks,
          const std::atomic<bool>& interrupt)
        : end_(end), window_(std::max<std::uint64_t>(64, 4ull * jobs)), callbacks_(callbacks),
          interrupt_(interrupt), nextClaim_(begin), turn_(begin), begin_(begin) {}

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
    void finishPoint(std::uint64_t point, std::vector<OutputBlock>& blocks);

    const std::uint64_t end_;
    const std::uint64_t window_;
    const SweepCallbacks& callbacks_;
    const std::atomic<bool>& interrupt_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t nextClaim_;
    std::uint64_t turn_;
    const std::uint64_t begin_;
    // Finished points waiting for their turn.
    std::map<std::uint64_t, std::vector<OutputBlock>> waiting_;
    bool sinkFailed_ = false;
    std::exception_ptr failure_;
    // A failed sink or a failed point: every worker stops.
    std::atomic<bool> ending_ = false;
};

class Sweep::Output final : public PointOutput {
public:
    Output(Sweep& sweep, std::uint64_t point) : sweep_(sweep), point_(point) {}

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
            sweep_.waitFor(lock, [&] { return sweep_.turn_ == point_ || sweep_.stopping(); });
        }
        if (sweep_.turn_ == point_ && !sweep_.stopping()) {
            sweep_.hand(blocks_);
            bytes_ = 0;
        } else if (sweep_.stopping()) {
            blocks_.clear();
            bytes_ = 0;
        }
    }

    Sweep& sweep_;
    std::uint64_t point_;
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

void Sweep::finishPoint(std::uint64_t point, std::vector<OutputBlock>& blocks) {
    std::unique_lock lock(mutex_);
    if (point != turn_) {
        waiting_.emplace(point, std::move(blocks));
        return;
    }
    hand(blocks);
    ++turn_;
    for (auto next = waiting_.find(turn_); next != waiting_.end(); next = waiting_.find(turn_)) {
        hand(next->second);
        waiting_.erase(next);
        ++turn_;
    }
    if (callbacks_.Progress && !stopping()) {
        callbacks_.Progress(turn_ - begin_);
    }
    changed_.notify_all();
}

void Sweep::Work() {
    for (;;) {
        std::uint64_t point = 0;
        {
            std::unique_lock lock(mutex_);
            waitFor(lock, [&] {
                return stopping() || nextClaim_ == end_ || nextClaim_ < turn_ + window_;
            });
            if (stopping() || nextClaim_ == end_) {
                return;
            }
            point = nextClaim_++;
        }
        Output output(*this, point);
        try {
            callbacks_.Produce(point, output);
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
        finishPoint(point, output.Blocks());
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
    if (threads <= 1) {
        sweep.Work();
    } else {
        std::vector<std::jthread> workers;
        for (std::uint64_t t = 0; t < threads; ++t) {
            workers.emplace_back([&sweep] { sweep.Work(); });
        }
    }
    return sweep.Finish();
}
