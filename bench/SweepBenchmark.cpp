// SPDX-License-Identifier: MIT
// What a sweep costs: one grid point (start-up, one press, its summary line) next to the core's
// whole run, a 100 x 100 Kp x Ki sweep on 1 .. all cores, and one tuning of a default box.
#include "explore/OrderedSweep.h"
#include "explore/PointSession.h"
#include "explore/SweepGrid.h"
#include "explore/Tuner.h"
#include "tools/pid-trace/TraceOutput.h"

#include <benchmark/benchmark.h>

#include <sched.h>
#include <string>
#include <thread>

namespace {

const SweepGrid& KpKiGrid() {
    static const SweepGrid grid(DefaultInputTexts(),
                                {{FieldInput::Kp, 0.0, 3.0, 100}, {FieldInput::Ki, 0.0, 2.0, 100}},
                                U',');
    return grid;
}

// One point as a sweep performs it, lines included.
void WritePoint(const SweepGrid& grid, std::uint64_t point, std::string& lines) {
    InputTexts texts;
    grid.TextsAt(point, texts);
    std::string prefix;
    for (const SweepAxis& axis : grid.Axes()) {
        prefix += texts[Slot(axis.Input)];
        prefix += '\t';
    }
    PointSession session(texts, U',', 0.02);
    AppendSummaryLine(lines, prefix, 1, session.Press());
}

void BM_SweepPoint(benchmark::State& bench) {
    const SweepGrid& grid = KpKiGrid();
    std::uint64_t point = 0;
    std::string lines;
    for (auto _ : bench) {
        lines.clear();
        WritePoint(grid, point, lines);
        point = (point + 1) % grid.PointCount();
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_SweepPoint);

void BM_Sweep100x100(benchmark::State& bench) {
    const SweepGrid& grid = KpKiGrid();
    const auto jobs = static_cast<unsigned>(bench.range(0));
    const std::atomic<bool> interrupt = false;
    SweepCallbacks callbacks;
    callbacks.Produce = [&](std::uint64_t point, PointOutput& out) {
        std::string lines;
        WritePoint(grid, point, lines);
        out.Write(0, lines);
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
