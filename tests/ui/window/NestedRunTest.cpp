// SPDX-License-Identifier: MIT
#include "tests/support/WindowTestSupport.h"

#include "chart/TChart.h"
#include "simulation/RegulatorRun.h"
#include "tests/support/RecordingHost.h"
#include "ui/window/TEdit.h"

#include <QLabel>
#include <QPushButton>

class NestedRunTest : public QObject {
    Q_OBJECT

private slots:
    void nestedRun_data() {
        QTest::addColumn<int>("clickStep");
        QTest::newRow("first step") << 0;
        QTest::newRow("middle") << 10;
        QTest::newRow("last step") << 99;
    }

    // A press during the wait of step k runs a whole nested run there, with the fields as they
    // are then; the interrupted run goes on from step k with its own parameters and sums, on the
    // state the nested run left.
    void nestedRun() {
        QFETCH(int, clickStep);
        const std::unique_ptr<TForm1> form = StartWindow(U',');
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        FastTicks ticks;
        ReportLog log;

        struct Wait {
            int Depth;
            int Step;
        };
        std::vector<Wait> waits;
        std::vector<int> stepOfDepth{-1, -1, -1};
        int depth = 0;
        ticks.Hook = [&] {
            ++depth;
            const int step = ++stepOfDepth[depth];
            waits.push_back({depth, step});
            if (depth == 1 && step == clickStep) {
                form->Edit1->setText(QStringLiteral("2"));
                PostClick(form->Button1);
            }
            Application::ProcessMessages();
            --depth;
        };
        QTest::mouseClick(form->Button1, Qt::LeftButton);

        QVERIFY(log.Texts.isEmpty());
        QCOMPARE(waits.size(), std::size_t{200});
        for (std::size_t w = 0; w < waits.size(); ++w) {
            const bool nested = w > std::size_t(clickStep) && w <= std::size_t(clickStep) + 100;
            QCOMPARE(waits[w].Depth, nested ? 2 : 1);
            QCOMPARE(waits[w].Step, nested ? int(w) - clickStep - 1
                                           : (w <= std::size_t(clickStep) ? int(w) : int(w) - 100));
        }

        // The same nesting on the core alone, with the fields as texts.
        SimulationState expected{};
        expected.Reset();
        expected.ProcessOutput = 10.0;
        RecordingHost outer;
        RecordingHost inner;
        inner.Fields[RegulatorField::Kp] = std::string("2");
        int outerStep = 0;
        outer.OnDelay = [&] {
            if (outerStep++ == clickStep) {
                RunRegulator(expected, inner);
            }
        };
        RunRegulator(expected, outer);

        QVERIFY(SameState(Simulation, expected));
        // The displays show the last step performed, which is the nested run's after a click at
        // the outer run's last step.
        const RecordingHost& last = clickStep == 99 ? inner : outer;
        QCOMPARE(form->Label7->text(), QString::fromUtf8(last.OutputTexts.back()));
        QCOMPARE(form->Label9->text(), QString::fromUtf8(last.ErrorTexts.back()));
        QVERIFY(SeriesShows(form->Chart1->Series(1), Simulation.PidTrace));
    }

    // An error of the nested run is reported inside the wait; the outer run completes.
    void nestedRunError() {
        const std::unique_ptr<TForm1> form = StartWindow(U',');
        form->show();
        FastTicks ticks;
        ReportLog log;
        int waits = 0;
        int reportedAtWait = -1;
        log.OnReport = [&] { reportedAtWait = waits; };
        ticks.Hook = [&] {
            if (++waits == 5) {
                form->Edit6->setText(QStringLiteral("bad"));
                PostClick(form->Button1);
            }
            Application::ProcessMessages();
        };
        QTest::mouseClick(form->Button1, Qt::LeftButton);

        QCOMPARE(log.Texts,
                 QStringList{QStringLiteral("'bad' is not a valid floating point value.")});
        QCOMPARE(reportedAtWait, 5);
        QCOMPARE(waits, 100);
        QCOMPARE(Bits(Simulation.ProcessOutput), Bits(Simulation.OutputTrace[99]));
        QCOMPARE(form->Chart1->Series(3).Count(), 100);
    }
};

PID_WINDOW_TEST_MAIN(NestedRunTest)
#include "NestedRunTest.moc"
