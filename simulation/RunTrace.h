// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/SimulationState.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

// The values of a run's steps, one per step, for a run of any length: up to the window's
// kTraceCapacity in place, so that the many short runs of a sweep allocate nothing, and a
// longer run on the heap, or, when nobody reads them (a run that is only summed up), not kept.
class RunTrace {
public:
    // Chosen by the caller: a trace the chart may show starts at zero; one that is only read
    // back where it was written needs no filling; one nobody reads is not kept beyond the
    // values in place, which the steps overwrite in turn.
    enum class Start { Zeroed, Unset, Unkept };

    explicit RunTrace(int length = kTraceCapacity, Start start = Start::Zeroed)
        : length_(std::max(length, 0)) {
        const bool kept = start != Start::Unkept;
        if (length_ > kTraceCapacity && kept) {
            heap_.assign(static_cast<std::size_t>(length_), 0.0);
        } else if (start != Start::Unset) {
            std::fill_n(inline_.begin(), std::min(length_, kTraceCapacity), 0.0);
        }
        // Entry k is at k & mask_: k itself, or for a long trace not kept, k's place in turn.
        mask_ = kept || length_ <= kTraceCapacity ? ~0U : kInPlace - 1;
        point();
    }
    RunTrace(const RunTrace& other)
        : length_(other.length_), mask_(other.mask_), inline_(other.inline_), heap_(other.heap_) {
        point();
    }
    RunTrace& operator=(const RunTrace& other) {
        length_ = other.length_;
        mask_ = other.mask_;
        inline_ = other.inline_;
        heap_ = other.heap_;
        point();
        return *this;
    }
    RunTrace(RunTrace&& other) noexcept
        : length_(other.length_), mask_(other.mask_), inline_(other.inline_),
          heap_(std::move(other.heap_)) {
        point();
        other.point();
    }
    RunTrace& operator=(RunTrace&& other) noexcept {
        length_ = other.length_;
        mask_ = other.mask_;
        inline_ = other.inline_;
        heap_ = std::move(other.heap_);
        point();
        other.point();
        return *this;
    }
    ~RunTrace() = default;

    int Length() const { return length_; }
    // No test of the trace's kind at a step: a sweep's lanes index traces at every step.
    double& operator[](int k) { return data_[static_cast<unsigned>(k) & mask_]; }
    double operator[](int k) const { return data_[static_cast<unsigned>(k) & mask_]; }
    // The trace's values; none of a long trace that is not kept.
    std::span<const double> Values() const {
        if (mask_ != ~0U) {
            return {};
        }
        return {data_, static_cast<std::size_t>(length_)};
    }
    // What a chart is shown: the whole trace, as the window shows its buffers.
    operator std::span<const double>() const { return Values(); }

private:
    // In place: the window's 100 and a few more, a power of two for the mask.
    static constexpr unsigned kInPlace = 128;
    static_assert(kInPlace >= kTraceCapacity);

    void point() { data_ = heap_.empty() ? inline_.data() : heap_.data(); }

    int length_;
    unsigned mask_ = ~0U;
    std::array<double, kInPlace> inline_;
    std::vector<double> heap_;
    double* data_ = nullptr;
};

// The state of a run of the analysis side: SimulationState's members with traces of the run's
// own length, kept, or for runs that are only summed up, not. The window keeps its
// SimulationState of 100 steps.
struct RunState {
    explicit RunState(int steps = kTraceCapacity, bool kept = true)
        : StepCount(steps), PidTrace(steps, Start(kept)), ErrorTrace(steps, Start(kept)),
          OutputTrace(steps, Start(kept)) {}
    std::int32_t StepCount;
    RunTrace PidTrace;
    RunTrace ErrorTrace;
    RunTrace OutputTrace;
    double ProcessOutput = 0.0;

private:
    static RunTrace::Start Start(bool kept) {
        return kept ? RunTrace::Start::Zeroed : RunTrace::Start::Unkept;
    }
};
