#include "RegulatorRun.h"
#include "TChart.h"
#include "TransientChart.h"

#include <QApplication>
#include <QFont>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

// Feeds a default run's traces to the chart, as the window does.
class ChartHost final : public RegulatorHost {
public:
    explicit ChartHost(TChart& chart) : chart_(chart) {}

    long double ReadField(RegulatorField field) override {
        switch (field) {
        case RegulatorField::ErrorMax:
            return 1.2L;
        case RegulatorField::ErrorMin:
            return -1.2L;
        case RegulatorField::Kp:
            return 1.0L;
        case RegulatorField::Ki:
            return 0.3L;
        case RegulatorField::Kd:
            return 0.1L;
        case RegulatorField::Setpoint:
        case RegulatorField::OutputBound:
            return 10.0L;
        }
        return 0.0L;
    }
    void ShowError(double) override {}
    void ShowOutput(double) override {}
    void ClearSeries(int series) override { chart_.Series(series).Clear(); }
    void ShowTrace(int series, const TraceBuffer& buffer) override {
        chart_.Series(series).Clear();
        chart_.Series(series).AddArray(buffer.data(), kTraceCapacity);
    }
    void Delay(int) override {}

private:
    TChart& chart_;
};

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
