// SPDX-License-Identifier: MIT
// The explorer's figures in one process: a slider event to the repainted chart with eight pins,
// also while a 1000 x 1000 map computes, a 100 x 100 map from request to drawn, and the memory
// of a 1000 x 1000 map. Run under Xvfb (QT_QPA_PLATFORM=xcb) for the window's real painting.
#include "chart/TChart.h"
#include "ui/explorer/ExplorerField.h"
#include "ui/explorer/ExplorerWindow.h"
#include "ui/explorer/MapView.h"
#include "ui/look/ProgramLook.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Times the explorer window by working its own widgets. Each benchmark gets a fresh window from
// ShownWindow, outside the timed loop, then either moves the Kp slider with MoveAndPaint or asks
// for a map with RequestMap. The slider benchmarks run one iteration per repetition, so P95 and
// Largest judge single moves instead of averages. P95 sorts a copy and rounds the index down: for
// 400 values 0.95 * 399 gives 379, the 380th smallest.
double P95(const std::vector<double>& values) {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[static_cast<std::size_t>(0.95 * static_cast<double>(sorted.size() - 1))];
}

double Largest(const std::vector<double>& values) {
    return *std::max_element(values.begin(), values.end());
}

std::unique_ptr<ExplorerWindow> ShownWindow(int pins) {
    auto window = std::make_unique<ExplorerWindow>(U',');
    window->show();
    window->PinRegulator()->setChecked(false);
    for (int pin = 0; pin < pins; ++pin) {
        // A different position for each pin, 100, 150 and so on up to 450 for eight, so that the
        // pins are taken at different gains.
        window->Slider(RegulatorField::Kp)->setValue(100 + pin * 50);
        window->PinButton()->click();
    }
    // The native window handle can be null at first, and the window system exposes the window
    // later, through events. Waiting here keeps that start-up out of the timings.
    while (window->windowHandle() == nullptr || !window->windowHandle()->isExposed()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    QApplication::processEvents();
    return window;
}

// One arrow key on the focused Kp slider, then the chart painted on the screen.
void MoveAndPaint(ExplorerWindow& window, bool right) {
    QSlider* slider = window.Slider(RegulatorField::Kp);
    QKeyEvent press(QEvent::KeyPress, right ? Qt::Key_Right : Qt::Key_Left, Qt::NoModifier);
    // sendEvent returns only after the slider has handled the key, and repaint draws at once where
    // update would wait for the event loop. The caller's timing thus covers the whole path.
    QApplication::sendEvent(slider, &press);
    window.Chart()->repaint();
}

void RequestMap(ExplorerWindow& window, int side) {
    window.MapCount(0)->setValue(side);
    window.MapCount(1)->setValue(side);
    window.MapButton()->click();
}

void WaitForMap(ExplorerWindow& window) {
    // Events must be processed while waiting, or the window could not react in the meantime.
    while (!window.Map()->HasMap()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
}

void BM_SliderToRepaintedChart(benchmark::State& bench) {
    const auto window = ShownWindow(8);
    window->Slider(RegulatorField::Kp)->setFocus();
    bool right = false;
    for (auto _ : bench) {
        // Alternating keeps the slider near its place however many iterations run. With one
        // iteration per repetition, only the first step, to the right, is timed.
        right = !right;
        MoveAndPaint(*window, right);
    }
}
BENCHMARK(BM_SliderToRepaintedChart)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(400)
    ->ComputeStatistics("p95", P95)
    ->ComputeStatistics("max", Largest);

// Types a field's whole text over the one it has, as a person would.
void TypeText(ExplorerWindow& window, FieldInput field, const QString& text) {
    auto* edit = window.FieldEdit(field);
    edit->setFocus();
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(edit, &selectAll);
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &typed);
    QApplication::processEvents();
}

// The same key over a run of a million steps, with two pins of such runs: the run, its figures
// and the chart's curves of 10^6 points each, and the memory the pins and the chart hold.
void BM_SliderToRepaintedChartOfAMillionSteps(benchmark::State& bench) {
    const auto window = ShownWindow(0);
    TypeText(*window, FieldInput::Steps, QStringLiteral("1000000"));
    for (int pin = 0; pin < 2; ++pin) {
        window->Slider(RegulatorField::Kp)->setValue(100 + pin * 50);
        window->PinButton()->click();
    }
    window->Slider(RegulatorField::Kp)->setFocus();
    bool right = false;
    for (auto _ : bench) {
        right = !right;
        MoveAndPaint(*window, right);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    bench.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_SliderToRepaintedChartOfAMillionSteps)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(10)
    ->ComputeStatistics("max", Largest);

void BM_SliderWhileALargeMapComputes(benchmark::State& bench) {
    const auto window = ShownWindow(8);
    RequestMap(*window, 1000);
    window->Slider(RegulatorField::Kp)->setFocus();
    bool right = false;
    for (auto _ : bench) {
        right = !right;
        MoveAndPaint(*window, right);
        // Inside the timed loop, so events that arrive while the map computes count towards the
        // figure.
        QApplication::processEvents();
    }
    window->CancelMapButton()->click();
}
BENCHMARK(BM_SliderWhileALargeMapComputes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(200)
    ->ComputeStatistics("p95", P95)
    ->ComputeStatistics("max", Largest);

// A slider key once a 1000 x 1000 map is drawn: the map's description names its best cell,
// found once with the map, not among the 10^6 cells at every key.
void BM_SliderAfterALargeMap(benchmark::State& bench) {
    const auto window = ShownWindow(8);
    RequestMap(*window, 1000);
    WaitForMap(*window);
    window->Slider(RegulatorField::Kp)->setFocus();
    bool right = false;
    for (auto _ : bench) {
        right = !right;
        MoveAndPaint(*window, right);
    }
}
BENCHMARK(BM_SliderAfterALargeMap)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(200)
    ->ComputeStatistics("p95", P95);

void BM_Map100x100RequestToDrawn(benchmark::State& bench) {
    const auto window = ShownWindow(0);
    for (auto _ : bench) {
        RequestMap(*window, 100);
        WaitForMap(*window);
    }
}
// A single iteration means that each timing starts with a new window, where HasMap cannot still
// answer for an earlier round's map. Real time is used because work on other threads would not
// show in this thread's CPU time.
BENCHMARK(BM_Map100x100RequestToDrawn)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(10);

void BM_Map1000x1000Memory(benchmark::State& bench) {
    const auto window = ShownWindow(8);
    for (auto _ : bench) {
        RequestMap(*window, 1000);
        WaitForMap(*window);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB, so 1024 turns it into MiB. It is the peak of the whole process
    // so far, including benchmarks run before this one.
    bench.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_Map1000x1000Memory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // QApplication takes the options it knows out of argv, which leaves the rest for the benchmark
    // library.
    QApplication application(argc, argv);
    InstallFontStandIns();
    QApplication::setPalette(WindowPalette());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
