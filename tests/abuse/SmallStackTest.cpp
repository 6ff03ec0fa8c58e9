// SPDX-License-Identifier: MIT
// Runs under a small stack limit (see CMakeLists.txt), so that the nesting bound is met quickly.
#include "tests/support/WindowTestSupport.h"

#include "chart/TChart.h"

#include <QLabel>
#include <QPushButton>

#include <sys/resource.h>

#include <cstdint>
#include <vector>

class SmallStackTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        rlimit limit{};
        QCOMPARE(getrlimit(RLIMIT_STACK, &limit), 0);
        QVERIFY2(limit.rlim_cur <= rlim_t{4} << 20, "run this test under a small stack limit");
        stackLimit_ = limit.rlim_cur;
    }

    // A press in the first wait of every run nests each run inside the one before, as an
    // auto-clicker does. The nesting stops well inside the stack, the presses beyond it are
    // ignored, every run that started finishes, and the window takes the next press as usual.
    void pressesBeyondTheStackAreIgnored() {
        const std::unique_ptr<TForm1> form = StartWindow(U',');
        form->show();
        FastTicks ticks;
        ReportLog log;
        constexpr int kPresses = 5000;
        int presses = 0;
        int depth = 0;
        int waits = 0;
        // Stack position of each nesting depth's waits.
        std::vector<std::uintptr_t> frameOfDepth;
        std::vector<int> stepOfDepth;
        ticks.Hook = [&] {
            ++waits;
            ++depth;
            if (static_cast<int>(frameOfDepth.size()) < depth) {
                frameOfDepth.push_back(
                    reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
                stepOfDepth.push_back(-1);
            }
            const int step = ++stepOfDepth[depth - 1];
            if (step == 0 && presses < kPresses) {
                ++presses;
                PostClick(form->Button1);
            }
            Application::ProcessMessages();
            if (step == 99) {
                stepOfDepth[depth - 1] = -1;
            }
            --depth;
        };
        QTest::mouseClick(form->Button1, Qt::LeftButton);

        const int levels = static_cast<int>(frameOfDepth.size());
        const std::uintptr_t used = frameOfDepth.front() - frameOfDepth.back();
        qInfo("stack limit %llu bytes: %d nested runs, %llu bytes per level, %d presses ignored",
              static_cast<unsigned long long>(stackLimit_), levels,
              static_cast<unsigned long long>(used / static_cast<std::uintptr_t>(levels - 1)),
              presses - (levels - 1));
        QCOMPARE(log.Texts, QStringList{});
        QVERIFY(levels > 10);
        // Each press but the last nested a run; the last, in the deepest run, was ignored.
        QCOMPARE(presses, levels);
        QVERIFY(used < stackLimit_ - Application::kRunStackReserve);
        // Every run that started ran its 100 steps.
        QCOMPARE(waits, 100 * levels);
        QCOMPARE(form->Label7->text(),
                 QString::fromUtf8(FormatNumber(Simulation.ProcessOutput, U',')));

        // Back in the loop the stack is free again: a press runs one whole run.
        ticks.Hook = [&] {
            ++waits;
            Application::ProcessMessages();
        };
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(waits, 100 * levels + 100);
        QCOMPARE(form->Chart1->Series(3).Count(), 100);
    }

private:
    rlim_t stackLimit_ = 0;
};

PID_WINDOW_TEST_MAIN(SmallStackTest)
#include "SmallStackTest.moc"
