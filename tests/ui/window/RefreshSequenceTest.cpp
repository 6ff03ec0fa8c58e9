// SPDX-License-Identifier: MIT
#include "tests/support/WindowTestSupport.h"

#include "ui/chart/TChart.h"
#include "ui/window/TEdit.h"

#include <QPushButton>

#include <array>
#include <vector>

namespace {

using ChartPoints = std::array<QVector<QPointF>, 4>;

ChartPoints Take(const TChart& chart) {
    ChartPoints points;
    for (int n = 0; n < 4; ++n) {
        points[n] = chart.Series(n).Points();
    }
    return points;
}

// Entries 0 .. last of the series are this run's, the rest the previous run's.
QVector<QPointF> Grown(const TraceBuffer& now, const TraceBuffer& before, int last) {
    QVector<QPointF> points;
    for (int j = 0; j < kTraceCapacity; ++j) {
        points.append(QPointF(j, j <= last ? now[j] : before[j]));
    }
    return points;
}

} // namespace

// What each series holds whenever the chart can be painted during a run, that is at every
// pass of event processing inside the wait of a step.
class RefreshSequenceTest : public QObject {
    Q_OBJECT

private slots:
    void duringRun_data() {
        QTest::addColumn<int>("previousRuns");
        QTest::newRow("first run") << 0;
        QTest::newRow("second run") << 1;
    }

    void duringRun() {
        QFETCH(int, previousRuns);
        const std::unique_ptr<TForm1> form = StartWindow(U',');
        FastTicks ticks;
        for (int run = 0; run < previousRuns; ++run) {
            QTest::mouseClick(form->Button1, Qt::LeftButton);
        }
        const SimulationState before = Simulation;

        std::vector<ChartPoints> waits;
        ticks.Hook = [&] {
            waits.push_back(Take(*form->Chart1));
            Application::ProcessMessages();
        };
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        const SimulationState after = Simulation;

        QCOMPARE(waits.size(), std::size_t{100});
        const QVector<QPointF> previousPid = Grown(before.PidTrace, before.PidTrace, -1);
        for (int k = 0; k < 100; ++k) {
            const ChartPoints& points = waits[k];
            QCOMPARE(points[0], previousPid);
            QCOMPARE(points[2], Grown(after.ErrorTrace, before.ErrorTrace, k));
            if (k == 0) {
                QVERIFY(points[1].isEmpty());
                QVERIFY(points[3].isEmpty());
            } else {
                QCOMPARE(points[1], Grown(after.PidTrace, before.PidTrace, k - 1));
                QCOMPARE(points[3], Grown(after.OutputTrace, before.OutputTrace, k - 1));
            }
        }
        const ChartPoints final = Take(*form->Chart1);
        QCOMPARE(final[0], previousPid);
        QCOMPARE(final[1], Grown(after.PidTrace, after.PidTrace, 99));
        QCOMPARE(final[2], Grown(after.ErrorTrace, after.ErrorTrace, 99));
        QCOMPARE(final[3], Grown(after.OutputTrace, after.OutputTrace, 99));
    }

    void firstRunPreviousSignalIsFlatAtZero() {
        const std::unique_ptr<TForm1> form = StartWindow(U',');
        FastTicks ticks;
        QVector<QPointF> atFirstWait;
        ticks.Hook = [&] {
            if (atFirstWait.isEmpty()) {
                atFirstWait = form->Chart1->Series(0).Points();
            }
            Application::ProcessMessages();
        };
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(atFirstWait.size(), 100);
        for (int j = 0; j < 100; ++j) {
            QCOMPARE(atFirstWait[j], QPointF(j, 0.0));
        }
    }

    void runStoppedByAFieldError() {
        const std::unique_ptr<TForm1> form = StartWindow(U',');
        FastTicks ticks;
        ReportLog log;
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        const TraceBuffer previous = Simulation.PidTrace;
        form->Edit3->setText(QStringLiteral("0.1"));
        QTest::mouseClick(form->Button1, Qt::LeftButton);

        QCOMPARE(log.Texts.size(), 1);
        QCOMPARE(form->Chart1->Series(0).Points(), Grown(previous, previous, 99));
        for (int n = 1; n < 4; ++n) {
            QCOMPARE(form->Chart1->Series(n).Count(), 0);
        }
    }
};

PID_WINDOW_TEST_MAIN(RefreshSequenceTest)
#include "RefreshSequenceTest.moc"
