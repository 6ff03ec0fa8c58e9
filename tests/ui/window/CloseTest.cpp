// SPDX-License-Identifier: MIT
#include "tests/support/WindowTestSupport.h"

#include "chart/TChart.h"

#include <QPushButton>

// Each test runs the program's real loop once; a watchdog ends a loop that would never end, so a
// hang fails the test instead of blocking the suite.
class CloseTest : public QObject {
    Q_OBJECT

private slots:
    void closeDuringRun() {
        const std::unique_ptr<TForm1> form = StartWindow(U',');
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        FastTicks ticks;
        ReportLog log;
        int waits = 0;
        int waitsAfterClose = 0;
        bool hiddenDuringRun = false;
        ticks.Hook = [&] {
            ++waits;
            if (waits == 30) {
                QVERIFY(!form->close());
                QVERIFY(Application::Instance().Terminated());
            }
            waitsAfterClose += Application::Instance().Terminated() ? 1 : 0;
            hiddenDuringRun |= !form->isVisible();
            Application::ProcessMessages();
        };

        PostClick(form->Button1);
        const LoopWatchdog watchdog(30000);
        Application::Instance().Run();

        QVERIFY(!watchdog.Fired);
        QVERIFY(log.Texts.isEmpty());
        QCOMPARE(waits, 100);
        QCOMPARE(waitsAfterClose, 71);
        QVERIFY(!hiddenDuringRun);
        QVERIFY(form->isVisible());
        QCOMPARE(Bits(Simulation.ProcessOutput), Bits(Simulation.OutputTrace[99]));
        QCOMPARE(form->Chart1->Series(1).Count(), 100);
    }
};

PID_WINDOW_TEST_MAIN(CloseTest)
#include "CloseTest.moc"
