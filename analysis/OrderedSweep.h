// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A piece of a point's output for one of the caller's streams (say, 0 and 1).
struct OutputBlock {
    int Stream;
    std::string Text;
};

// What a point writes while it is computed. Blocks reach the sink in point order; a point that
// is not yet next in line keeps at most a bounded amount before it waits for its turn.
class PointOutput {
public:
    virtual ~PointOutput() = default;
    virtual void Write(int stream, std::string_view text) = 0;
    // True once the sweep is ending early (interrupt, failed sink): stop and return.
    virtual bool Stopping() const = 0;
};

// The most points ProduceSeveral is given at once.
inline constexpr std::uint64_t kPointsTogether = 8;

struct SweepCallbacks {
    // Computes one point; called from several threads at once.
    std::function<void(std::uint64_t point, PointOutput& out)> Produce;
    // When set, used instead of Produce: computes the points [first, last), at most
    // kPointsTogether of them, and writes their output in point order.
    std::function<void(std::uint64_t first, std::uint64_t last, PointOutput& out)> ProduceSeveral;
    // Takes the blocks in point order, one call at a time; false stops the sweep (a failed write).
    std::function<bool(const OutputBlock& block)> Consume;
    // Points whose output is complete, counted from the start; one call at a time.
    std::function<void(std::uint64_t done)> Progress;
};

enum class SweepEnd { Completed, SinkFailed, Interrupted };

// Computes points [begin, end) on `jobs` threads and hands their output to the sink in point
// order, so the output is the same for every number of jobs. Memory stays bounded however many
// points there are and however much each prints: only a window of points ahead of the next one
// in line is computed, and of their output (32 MiB) kept, and the workers go on while the sink
// takes the output in line. Stops promptly when `interrupt` becomes true. An exception of
// Produce ends the sweep and is rethrown.
// With one job, or one point, everything runs on the calling thread.
SweepEnd RunOrderedSweep(std::uint64_t begin, std::uint64_t end, unsigned jobs,
                         const SweepCallbacks& callbacks, const std::atomic<bool>& interrupt);

// The window of a sweep on `jobs` threads: a worker takes points (a few at a time) only while
// the first of them lies less than this far past the next point in line.
std::uint64_t SweepWindow(unsigned jobs);
