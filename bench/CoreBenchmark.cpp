// SPDX-License-Identifier: MIT
#include "simulation/ExtendedFloat.h"
#include "simulation/ProcessCoefficients.h"
#include "simulation/RegulatorField.h"
#include "simulation/RegulatorRun.h"
#include "simulation/RegulatorSteps.h"
#include "text/NumberText.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Reads the default texts and does nothing else, so the figure is the run's own cost.
class SilentHost final : public RegulatorHost, public ChartFeed {
public:
    ExtendedFloat ReadField(RegulatorField field) override {
        return ParseNumber(FieldTextOf(field).DefaultText, U',');
    }
    void ShowError(double) override {}
    void ShowOutput(double) override {}
    ChartFeed& Chart() override { return *this; }
    void ClearSeries(SeriesIndex) override {}
    void ShowTrace(SeriesIndex, std::span<const double>) override {}
    void Delay(int) override {}
};

void BM_WholeRun(benchmark::State& bench) {
    SilentHost host;
    SimulationState state;
    state.Reset();
    for (auto _ : bench) {
        // Only the process output is set back between iterations, so each run starts from 10
        // instead of where the last one ended. The rest of the state carries over, as Reset is
        // called once, before the timing.
        state.ProcessOutput = 10.0;
        RunRegulator(state, host);
        benchmark::DoNotOptimize(state.ProcessOutput);
    }
}
BENCHMARK(BM_WholeRun);

// Sees the steps and keeps nothing.
struct IgnoredSteps {
    void StepCompleted(const StepRecord&) {}
};

// The same run around a process or with measurement noise: what they cost beside the sine. A
// lag2 computes its coefficients once for all its runs; the noise is drawn anew at every step.
void BM_WholeRunOf(benchmark::State& bench, Scenario scenario) {
    SilentHost host;
    IgnoredSteps steps;
    SimulationState state;
    state.Reset();
    std::uint64_t run = 1;
    for (auto _ : bench) {
        state.ProcessOutput = 10.0;
        RunRegulatorSteps(state, host, steps, scenario, run++);
        benchmark::DoNotOptimize(state.ProcessOutput);
    }
}
Scenario Noisy() {
    Scenario s;
    s.Noise = 0.5;
    s.NoiseSeed = 7;
    return s;
}
Scenario OscillatingLag2() {
    Scenario s;
    s.Process.Kind = ProcessKind::Lag2;
    s.Process.Damping = 0.3;
    return s;
}
BENCHMARK_CAPTURE(BM_WholeRunOf, sine, Scenario());
BENCHMARK_CAPTURE(BM_WholeRunOf, noisy, Noisy());
BENCHMARK_CAPTURE(BM_WholeRunOf, lag2, OscillatingLag2());

// A run's coefficients on wide numbers (every build's) beside MPFR's (the tests' oracle), for
// each kind of poles.
ProcessSettings Coefficients(ProcessKind kind, double zeta) {
    ProcessSettings s;
    s.Kind = kind;
    s.Gain = 1.5;
    s.TimeConstant = 2;
    s.Damping = zeta;
    s.NaturalFrequency = 2;
    return s;
}
void BM_MpfrCoefficients(benchmark::State& bench, ProcessSettings s) {
    for (auto _ : bench) {
        benchmark::DoNotOptimize(MpfrCoefficients(s));
    }
}
void BM_WideCoefficients(benchmark::State& bench, ProcessSettings s) {
    for (auto _ : bench) {
        benchmark::DoNotOptimize(ComputeCoefficients(s));
    }
}
#define PID_COEFFICIENT_BENCHMARKS(function)                                                      \
    BENCHMARK_CAPTURE(function, lag1, Coefficients(ProcessKind::Lag1, 1));                        \
    BENCHMARK_CAPTURE(function, integrator, Coefficients(ProcessKind::Integrator, 1));            \
    BENCHMARK_CAPTURE(function, lag2_underdamped, Coefficients(ProcessKind::Lag2, 0.3));          \
    BENCHMARK_CAPTURE(function, lag2_critical, Coefficients(ProcessKind::Lag2, 1));               \
    BENCHMARK_CAPTURE(function, lag2_overdamped, Coefficients(ProcessKind::Lag2, 2.5))
PID_COEFFICIENT_BENCHMARKS(BM_MpfrCoefficients);
PID_COEFFICIENT_BENCHMARKS(BM_WideCoefficients);

void BM_ParseNumber(benchmark::State& bench, std::string text) {
    for (auto _ : bench) {
        benchmark::DoNotOptimize(ParseNumber(text, U','));
    }
}
BENCHMARK_CAPTURE(BM_ParseNumber, typical, std::string("-1,2"));
BENCHMARK_CAPTURE(BM_ParseNumber, exponent, std::string("  4,43748013800871E-6 "));
// 500 sevens, the comma and 500 threes: 1000 digits in 1001 characters. The comma matches the
// separator that BM_ParseNumber passes.
BENCHMARK_CAPTURE(BM_ParseNumber, long_1000_digits,
                  std::string(500, '7') + "," + std::string(500, '3'));

void BM_FormatNumber(benchmark::State& bench, double value) {
    for (auto _ : bench) {
        benchmark::DoNotOptimize(FormatNumber(value, U','));
    }
}
BENCHMARK_CAPTURE(BM_FormatNumber, fixed, 0.2499739591471233);
BENCHMARK_CAPTURE(BM_FormatNumber, scientific, 4.437480138008709e-06);
BENCHMARK_CAPTURE(BM_FormatNumber, integer, 10.0);

// One extended operation over a block of independent operand pairs (signs, magnitudes and
// exponent distances mixed as a run's are): the format's cost per operation when the processor
// may overlap them, as a sweep's lanes let it, beside the run's whole cost.
template <typename Operation> void ExtendedOperation(benchmark::State& bench, Operation operation) {
    constexpr std::size_t kPairs = 1024;
    std::vector<ExtendedFloat> a;
    std::vector<ExtendedFloat> b;
    std::vector<ExtendedFloat> results(kPairs, ExtendedFloat(0.0));
    for (std::size_t j = 0; j < kPairs; ++j) {
        const double scale = static_cast<double>(1U << (j % 7));
        a.emplace_back((j % 2 == 0 ? 1.0 : -1.0) * (1.0 + static_cast<double>(j) / 977.0) * scale);
        b.push_back(ExtendedFloat(0.3 + static_cast<double>(j) / 1500.0) / ExtendedFloat(3));
    }
    for (auto _ : bench) {
        for (std::size_t j = 0; j < kPairs; ++j) {
            results[j] = operation(a[j], b[j]);
        }
        benchmark::DoNotOptimize(results.data());
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(static_cast<std::int64_t>(bench.iterations() * kPairs));
}
BENCHMARK_CAPTURE(ExtendedOperation, add, [](ExtendedFloat x, ExtendedFloat y) { return x + y; });
BENCHMARK_CAPTURE(ExtendedOperation, multiply,
                  [](ExtendedFloat x, ExtendedFloat y) { return x * y; });
BENCHMARK_CAPTURE(ExtendedOperation, divide,
                  [](ExtendedFloat x, ExtendedFloat y) { return x / y; });

} // namespace

BENCHMARK_MAIN();
