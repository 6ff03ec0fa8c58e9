// SPDX-License-Identifier: MIT
#pragma once

#include "chart/TChartSeries.h"
#include "tests/support/TraceBits.h"
#include "text/NumberText.h"
#include "ui/window/Application.h"
#include "ui/window/Delay.h"
#include "ui/window/LiveDisplay.h"
#include "ui/window/PID_regulator.h"
#include "ui/window/TButton.h"

#include <QMouseEvent>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

// Qt Test's own main would create a plain QApplication; the window needs the program's.
#define PID_WINDOW_TEST_MAIN(TestClass)                                                            \
    int main(int argc, char** argv) {                                                              \
        Application application(argc, argv);                                                       \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

// Collects error reports instead of showing the box, for as long as it lives.
class ReportLog {
public:
    ReportLog() {
        Application::Instance().SetReporter([this](const QString& caption, const QString& text) {
            Captions.append(caption);
            Texts.append(text);
            if (OnReport) {
                OnReport();
            }
        });
    }
    ~ReportLog() { Application::Instance().SetReporter({}); }
    ReportLog(const ReportLog&) = delete;
    ReportLog& operator=(const ReportLog&) = delete;

    QStringList Captions;
    QStringList Texts;
    std::function<void()> OnReport;
};

// A tick count that advances by one millisecond at every reading, so that each Delay(1) of a run
// is one pass of event processing; Hook, when set, replaces the processing of that pass.
class FastTicks {
public:
    FastTicks() {
        SetTickSource([this] { return ++Tick; });
        SetEventProcessing([this] {
            if (Hook) {
                Hook();
            } else {
                Application::ProcessMessages();
            }
        });
    }
    ~FastTicks() {
        SetTickSource({});
        SetEventProcessing({});
    }
    FastTicks(const FastTicks&) = delete;
    FastTicks& operator=(const FastTicks&) = delete;

    std::uint32_t Tick = 0;
    std::function<void()> Hook;
};

// The window as the program starts it: state at zero, then created under the given separator.
inline std::unique_ptr<TForm1> StartWindow(char32_t separator) {
    Simulation = SimulationState{};
    Application::Instance().SetDecimalSeparator(separator);
    return std::unique_ptr<TForm1>(CreateForm1());
}

// Whether the points are the whole buffer, bit for bit, as (j, buffer[j]).
inline bool PointsShow(const QVector<QPointF>& points, const TraceBuffer& buffer) {
    if (points.size() != kTraceCapacity) {
        return false;
    }
    for (int j = 0; j < kTraceCapacity; ++j) {
        if (points[j].x() != j || Bits(points[j].y()) != Bits(buffer[j])) {
            return false;
        }
    }
    return true;
}

inline bool SeriesShows(const TChartSeries& series, const TraceBuffer& buffer) {
    return PointsShow(series.Points(), buffer);
}

// A click as the window system delivers it: queued, dispatched inside the next wait.
inline void PostClick(QWidget* widget) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(at);
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                        Qt::LeftButton, Qt::LeftButton, {}));
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                        Qt::LeftButton, Qt::NoButton, {}));
}

// Ends the program's loop when it runs longer than the given time, so that a hang fails the test
// instead of blocking the suite.
class LoopWatchdog {
public:
    explicit LoopWatchdog(int milliseconds) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            Fired = true;
            Application::Instance().Terminate();
        });
        timer_.start(milliseconds);
    }
    LoopWatchdog(const LoopWatchdog&) = delete;
    LoopWatchdog& operator=(const LoopWatchdog&) = delete;

    bool Fired = false;

private:
    QTimer timer_;
};
