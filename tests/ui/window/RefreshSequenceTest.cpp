// SPDX-License-Identifier: MIT
#include "tests/support/WindowTestSupport.h"

#include "chart/TChart.h"
#include "ui/window/TEdit.h"

#include <QPushButton>

#include <array>
#include <vector>

namespace {

using ChartPoints = std::array<QVector<QPointF>, 4>;

// Copies the points, so a snapshot keeps what the chart held at that wait while the run goes on
// changing the series.
ChartPoints Take(const TChart& chart) {
    ChartPoints points;
    for (int n = 0; n < 4; ++n) {
        points[n] = chart.Series(n).Points();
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
        // A copy by value: the run overwrites Simulation, and the expected traces need the old
        // values for steps not yet reached.
        const SimulationState before = Simulation;

        std::vector<ChartPoints> waits;
        ticks.Hook = [&] {
            // Taken before event processing, so it is what a paint in this pass would draw. The
            // new traces are complete only after the run, so the comparison waits until then.
            waits.push_back(Take(*form->Chart1));
            Application::ProcessMessages();
        };
        // Returns once the whole run is over, with its waits handled inside the click.
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        const SimulationState after = Simulation;

        QCOMPARE(waits.size(), std::size_t{100});
        for (int k = 0; k < 100; ++k) {
            const ChartPoints& points = waits[k];
            QVERIFY2(PointsShow(points[0], before.PidTrace), qPrintable(QString::number(k)));
            // The error of step k is drawn before that step's wait, the signal and the output
            // after it. At k = 5 the error series already includes step 5, while the new values of
            // the other two end at step 4.
            QVERIFY2(PointsShow(points[2], GrownTrace(after.ErrorTrace, before.ErrorTrace, k)),
                     qPrintable(QString::number(k)));
            // No step has been completed yet: k - 1 would be -1, and these two series are still
            // cleared.
            if (k == 0) {
                QVERIFY(points[1].isEmpty());
                QVERIFY(points[3].isEmpty());
            } else {
                QVERIFY2(PointsShow(points[1], GrownTrace(after.PidTrace, before.PidTrace, k - 1)),
                         qPrintable(QString::number(k)));
                QVERIFY2(
                    PointsShow(points[3], GrownTrace(after.OutputTrace, before.OutputTrace, k - 1)),
                    qPrintable(QString::number(k)));
            }
        }
        QVERIFY(SeriesShows(form->Chart1->Series(0), before.PidTrace));
        QVERIFY(SeriesShows(form->Chart1->Series(1), after.PidTrace));
        QVERIFY(SeriesShows(form->Chart1->Series(2), after.ErrorTrace));
        QVERIFY(SeriesShows(form->Chart1->Series(3), after.OutputTrace));
    }

    void firstRunPreviousSignalIsFlatAtZero() {
        const std::unique_ptr<TForm1> form = StartWindow(U',');
        FastTicks ticks;
        QVector<QPointF> atFirstWait;
        ticks.Hook = [&] {
            // Keeps the first wait's points only; later waits find the list filled.
            if (atFirstWait.isEmpty()) {
                atFirstWait = form->Chart1->Series(0).Points();
            }
            Application::ProcessMessages();
        };
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QVERIFY(PointsShow(atFirstWait, TraceBuffer{}));
    }

    void runStoppedByAFieldError() {
        const std::unique_ptr<TForm1> form = StartWindow(U',');
        FastTicks ticks;
        ReportLog log;
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        const TraceBuffer previous = Simulation.PidTrace;
        // With a comma as separator the point makes this text invalid, so the second run stops
        // while reading the fields. By then series 0 already shows the previous signal and the
        // other series have been cleared.
        form->Edit3->setText(QStringLiteral("0.1"));
        QTest::mouseClick(form->Button1, Qt::LeftButton);

        QCOMPARE(log.Texts.size(), 1);
        QVERIFY(SeriesShows(form->Chart1->Series(0), previous));
        for (int n = 1; n < 4; ++n) {
            QCOMPARE(form->Chart1->Series(n).Count(), 0);
        }
    }
};

PID_WINDOW_TEST_MAIN(RefreshSequenceTest)
#include "RefreshSequenceTest.moc"
