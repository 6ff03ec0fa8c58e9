// SPDX-License-Identifier: MIT
#include "tests/support/WindowTestSupport.h"

#include <QTimer>

class CloseIdleTest : public QObject {
    Q_OBJECT

private slots:
    // Without a run the loop ends as soon as the close request has been handled.
    void closeWithoutRun() {
        const std::unique_ptr<TForm1> form = StartWindow(U',');
        form->show();
        const LoopWatchdog watchdog(30000);
        QTimer::singleShot(0, form.get(), [&] { form->close(); });
        Application::Instance().Run();
        QVERIFY(!watchdog.Fired);
        QVERIFY(Application::Instance().Terminated());
        QVERIFY(form->isVisible());
    }
};

PID_WINDOW_TEST_MAIN(CloseIdleTest)
#include "CloseIdleTest.moc"
