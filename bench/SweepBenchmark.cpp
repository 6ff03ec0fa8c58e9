// SPDX-License-Identifier: MIT
// What a sweep costs: one grid point (start-up, one press, its summary line) next to the core's
// whole run, the same points around each process, a 100 x 100 Kp x Ki sweep on 1 .. all cores,
// and one tuning of a default box.
#include "analysis/OrderedSweep.h"
#include "analysis/SweepGrid.h"
#include "analysis/Tuner.h"
#include "tools/pid-trace/PointLines.h"
#include "tools/pid-trace/TraceOptions.h"

#include <benchmark/benchmark.h>

#include <array>
#include <sched.h>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

const SweepGrid& KpKiGrid() {
    static const SweepGrid grid(DefaultInputTexts(),
                                {{FieldInput::Kp, 0.0, 3.0, 100}, {FieldInput::Ki, 0.0, 2.0, 100}},
                                U',');
    return grid;
}

// What pid-trace asks of a sweep: one summary line per point, under a comma.
const TraceOptions& SweepOptions() {
    static const TraceOptions options = [] {
        TraceOptions o;
        o.Separator = U',';
        o.Summary = true;
        return o;
    }();
    return options;
}

std::string Unchanged(std::string_view report) {
    return std::string(report);
}

// Collects a point's output, as a sweep's worker does.
class Collected final : public PointOutput {
public:
    void Write(int, std::string_view text) override { Text.append(text); }
    bool Stopping() const override { return false; }
    std::string Text;
};

// Grid points with their summary lines as a sweep's worker computes them: the points of one group
// pressed together; items are points.
void WriteGroups(benchmark::State& bench, const SweepGrid& grid) {
    constexpr std::uint64_t kGroup = PointSession::kMostTogether;
    std::uint64_t first = 0;
    for (auto _ : bench) {
        Collected out;
        WritePoints(SweepOptions(), grid, first, first + kGroup, out, Unchanged);
        first = (first + kGroup) % (grid.PointCount() - kGroup);
        benchmark::DoNotOptimize(out.Text.data());
    }
    bench.SetItemsProcessed(static_cast<std::int64_t>(bench.iterations() * kGroup));
}

void BM_SweepPoint(benchmark::State& bench) {
    WriteGroups(bench, KpKiGrid());
}
BENCHMARK(BM_SweepPoint);

// The same grid points around each process, its parameters at their defaults but for a lag2
// that oscillates and a fopdt of five steps' dead time: what a process costs beside the sine's.
void BM_SweepPointOf(benchmark::State& bench,
                     const std::vector<std::pair<FieldInput, std::string>>& texts) {
    InputTexts base = DefaultInputTexts();
    for (const auto& [input, text] : texts) {
        base[Slot(input)] = text;
    }
    WriteGroups(bench, SweepGrid(base, KpKiGrid().Axes(), U','));
}
BENCHMARK_CAPTURE(BM_SweepPointOf, sine, {{FieldInput::Process, "sine"}});
BENCHMARK_CAPTURE(BM_SweepPointOf, lag1, {{FieldInput::Process, "lag1"}});
BENCHMARK_CAPTURE(BM_SweepPointOf, lag2,
                  {{FieldInput::Process, "lag2"}, {FieldInput::Damping, "0,3"}});
BENCHMARK_CAPTURE(BM_SweepPointOf, fopdt,
                  {{FieldInput::Process, "fopdt"}, {FieldInput::DeadTime, "0,5"}});
BENCHMARK_CAPTURE(BM_SweepPointOf, integrator, {{FieldInput::Process, "integrator"}});
BENCHMARK_CAPTURE(BM_SweepPointOf, sine_with_load,
                  {{FieldInput::Disturbance, "2"}, {FieldInput::DisturbanceStep, "30"}});
// Every point draws the same noise, which each thread remembers.
BENCHMARK_CAPTURE(BM_SweepPointOf, sine_with_noise, {{FieldInput::Noise, "0,5"}});

// Runs of `together` grid points at a time, their steps taken in turn, against one at a time.
void BM_PointRunsTogether(benchmark::State& bench) {
    const SweepGrid& grid = KpKiGrid();
    const auto together = static_cast<std::size_t>(bench.range(0));
    std::uint64_t point = 0;
    for (auto _ : bench) {
        std::vector<PointSession> sessions;
        sessions.reserve(together);
        for (std::size_t l = 0; l < together; ++l) {
            InputTexts texts;
            grid.TextsAt(point, texts);
            sessions.emplace_back(texts, U',');
            point = (point + 1) % grid.PointCount();
        }
        std::array<RunReport, PointSession::kMostTogether> reports;
        PointSession::PressTogether(sessions, std::span(reports.data(), together));
        benchmark::DoNotOptimize(reports.data());
    }
    bench.SetItemsProcessed(static_cast<std::int64_t>(bench.iterations() * together));
}
BENCHMARK(BM_PointRunsTogether)->RangeMultiplier(2)->Range(1, PointSession::kMostTogether);

void BM_Sweep100x100(benchmark::State& bench) {
    const SweepGrid& grid = KpKiGrid();
    const auto jobs = static_cast<unsigned>(bench.range(0));
    const std::atomic<bool> interrupt = false;
    SweepCallbacks callbacks;
    // As pid-trace computes them: a few points at a time, their steps taken in turn.
    callbacks.ProduceSeveral = [&](std::uint64_t first, std::uint64_t last, PointOutput& out) {
        WritePoints(SweepOptions(), grid, first, last, out, Unchanged);
    };
    std::size_t bytes = 0;
    callbacks.Consume = [&](const OutputBlock& block) {
        bytes += block.Text.size();
        return true;
    };
    for (auto _ : bench) {
        RunOrderedSweep(0, grid.PointCount(), jobs, callbacks, interrupt);
    }
    benchmark::DoNotOptimize(bytes);
    bench.SetItemsProcessed(static_cast<std::int64_t>(bench.iterations() * grid.PointCount()));
    bench.counters["jobs"] = jobs;
}

unsigned Cores() {
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set)
                                                       : std::thread::hardware_concurrency();
}

void SweepJobs(benchmark::internal::Benchmark* b) {
    for (unsigned jobs = 1; jobs < Cores(); jobs *= 2) {
        b->Arg(jobs);
    }
    b->Arg(Cores());
}
BENCHMARK(BM_Sweep100x100)->Apply(SweepJobs)->UseRealTime()->Unit(benchmark::kMillisecond);

// The box of the README's example: Kp 0 .. 3 x Ki 0 .. 2 on a 10 x 10 grid, every core.
void BM_TuneDefaultBox(benchmark::State& bench) {
    const SweepGrid grid(DefaultInputTexts(),
                         {{FieldInput::Kp, 0.0, 3.0, 10}, {FieldInput::Ki, 0.0, 2.0, 10}}, U',');
    TuneSettings settings;
    settings.Separator = U',';
    settings.Jobs = Cores();
    const std::atomic<bool> interrupt = false;
    std::uint64_t points = 0;
    for (auto _ : bench) {
        const TuneResult result = Tune(grid, settings, interrupt);
        points = result.GridPoints + result.SearchPoints;
    }
    bench.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_TuneDefaultBox)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
