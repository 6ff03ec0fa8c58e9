// SPDX-License-Identifier: MIT
#include "tests/support/WindowTestSupport.h"

#include <chrono>
#include <thread>

// A program of its own: the loop runs once per process, as the termination flag stays set.
class TerminateTest : public QObject {
    Q_OBJECT

private slots:
    // The loop blocks with no event to wait for; Terminate from another thread sends none, and
    // the loop must still wake up and end instead of waiting for the watchdog.
    void terminateFromAnotherThreadEndsTheBlockedLoop() {
        const LoopWatchdog watchdog(10000);
        std::thread terminator([] {
            // Long enough for the loop to be blocked; a loop that has not blocked yet passes too.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            Application::Instance().Terminate();
        });
        Application::Instance().Run();
        terminator.join();
        QVERIFY(!watchdog.Fired);
        QVERIFY(Application::Instance().Terminated());
    }
};

PID_WINDOW_TEST_MAIN(TerminateTest)
#include "TerminateTest.moc"
