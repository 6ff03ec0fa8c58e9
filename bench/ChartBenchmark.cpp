// SPDX-License-Identifier: MIT
#include "chart/TChart.h"
#include "chart/TransientChart.h"
#include "simulation/RegulatorRun.h"
#include "tests/support/ChartHost.h"
#include "ui/look/ProgramLook.h"

#include <QApplication>
#include <QFont>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

// The window's chart after two default runs, so that all four series hold 100 points.
SimulationState FillAfterTwoRuns(TChart& chart) {
    ConfigureTransientChart(chart);
    chart.resize(769, 465);
    SimulationState state;
    state.Reset();
    state.ProcessOutput = 10.0;
    ChartHost host(chart);
    RunRegulator(state, host);
    RunRegulator(state, host);
    return state;
}

// One complete repaint with nothing changed since the last one.
void BM_ChartRepaint(benchmark::State& bench) {
    TChart chart;
    FillAfterTwoRuns(chart);
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : bench) {
        chart.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ChartRepaint)->Unit(benchmark::kMicrosecond)->Repetitions(10);

// One complete repaint after new points moved the left axis, as during a run: the layout is
// made afresh each time.
void BM_ChartRepaintAfterRescale(benchmark::State& bench) {
    TChart chart;
    const SimulationState state = FillAfterTwoRuns(chart);
    TraceBuffer wider = state.OutputTrace;
    wider[0] = -20.0;
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    bool widened = false;
    for (auto _ : bench) {
        widened = !widened;
        ShowTrace(chart, 3, widened ? wider : state.OutputTrace);
        chart.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ChartRepaintAfterRescale)->Unit(benchmark::kMicrosecond)->Repetitions(10);

} // namespace

int main(int argc, char** argv) {
    // The chart draws without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    InstallFontStandIns();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
