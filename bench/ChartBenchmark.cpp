// SPDX-License-Identifier: MIT
#include "simulation/RegulatorRun.h"
#include "tests/support/ChartHost.h"
#include "ui/NumberText.h"
#include "ui/chart/TChart.h"
#include "ui/chart/TransientChart.h"

#include <QApplication>
#include <QFont>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

// One complete repaint of the window's chart after two default runs, so that all four series
// hold 100 points.
void BM_ChartRepaint(benchmark::State& bench) {
    TChart chart;
    ConfigureTransientChart(chart);
    SimulationState state;
    state.Reset();
    state.ProcessOutput = 10.0;
    ChartHost host(chart);
    RunRegulator(state, host);
    RunRegulator(state, host);
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : bench) {
        chart.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ChartRepaint)->Unit(benchmark::kMicrosecond)->Repetitions(10);

} // namespace

int main(int argc, char** argv) {
    // The chart draws without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QFont::insertSubstitution("Arial", "Liberation Sans");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
