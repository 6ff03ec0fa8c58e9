// SPDX-License-Identifier: MIT
#include "tests/support/WindowTestSupport.h"

#include "chart/TChart.h"
#include "simulation/Exceptions.h"
#include "simulation/RegulatorRun.h"
#include "tests/support/RecordingHost.h"
#include "ui/window/TEdit.h"

#include <QLabel>
#include <QPushButton>

#include <vector>

namespace {

// The same runs on the core alone: a run whose waits start further runs as the clicks did.
// Errors end the run that raised them, as the window's report does.
struct CoreReplay {
    SimulationState State{};
    std::vector<std::string> Errors;
    std::string LastOutput;
    std::string LastError;

    void Run(RecordingHost& host) {
        try {
            RunRegulator(State, host);
        } catch (const Exception& error) {
            Errors.push_back(error.Message());
        }
        if (!host.OutputTexts.empty()) {
            LastOutput = host.OutputTexts.back();
        }
        if (!host.ErrorTexts.empty()) {
            LastError = host.ErrorTexts.back();
        }
    }
};

} // namespace

class NestedAbuseTest : public QObject {
    Q_OBJECT

private slots:
    void fiftyNestedRuns_data() {
        QTest::addColumn<bool>("deep");
        // Fifty clicks in the first fifty waits of one run: fifty runs side by side inside it.
        QTest::newRow("side by side") << false;
        // A click in the first wait of every run: fifty runs, each inside the one before.
        QTest::newRow("each inside the last") << true;
    }

    void fiftyNestedRuns() {
        QFETCH(bool, deep);
        const std::unique_ptr<TForm1> form = StartWindow(U',');
        form->show();
        FastTicks ticks;
        ReportLog log;
        int depth = 0;
        int maxDepth = 0;
        int clicks = 0;
        int waits = 0;
        std::vector<int> stepOfDepth(60, -1);
        ticks.Hook = [&] {
            ++waits;
            ++depth;
            maxDepth = std::max(maxDepth, depth);
            const int step = ++stepOfDepth[depth];
            const bool click = deep ? step == 0 && clicks < 50 : depth == 1 && step < 50;
            if (click) {
                ++clicks;
                PostClick(form->Button1);
            }
            Application::ProcessMessages();
            if (stepOfDepth[depth] == 99) {
                stepOfDepth[depth] = -1;
            }
            --depth;
        };
        QTest::mouseClick(form->Button1, Qt::LeftButton);

        QCOMPARE(log.Texts, QStringList{});
        QCOMPARE(clicks, 50);
        QCOMPARE(waits, 51 * 100);
        QCOMPARE(maxDepth, deep ? 51 : 2);

        CoreReplay core;
        core.State.Reset();
        core.State.ProcessOutput = 10.0;
        std::vector<std::unique_ptr<RecordingHost>> hosts;
        int replayClicks = 0;
        std::function<void()> startRun = [&] {
            hosts.push_back(std::make_unique<RecordingHost>());
            RecordingHost& host = *hosts.back();
            const bool outer = hosts.size() == 1;
            int step = 0;
            host.OnDelay = [&, outer, step]() mutable {
                const bool click = deep ? step == 0 && replayClicks < 50 : outer && step < 50;
                ++step;
                if (click) {
                    ++replayClicks;
                    startRun();
                }
            };
            core.Run(host);
        };
        startRun();

        QVERIFY(SameState(Simulation, core.State));
        QCOMPARE(form->Label7->text(), QString::fromStdString(core.LastOutput));
        QCOMPARE(form->Label9->text(), QString::fromStdString(core.LastError));
        QCOMPARE(form->Chart1->Series(0).Count(), 100);
        QVERIFY(SeriesShows(form->Chart1->Series(1), Simulation.PidTrace));
        QVERIFY(SeriesShows(form->Chart1->Series(2), Simulation.ErrorTrace));
        QVERIFY(SeriesShows(form->Chart1->Series(3), Simulation.OutputTrace));
    }

    // Nested runs that fail, before their first step or inside one, are each reported inside
    // the wait; every other run completes.
    void errorsInNestedRuns() {
        const std::unique_ptr<TForm1> form = StartWindow(U',');
        form->show();
        FastTicks ticks;
        ReportLog log;
        int waits = 0;
        int outerWaits = 0;
        int depth = 0;
        ticks.Hook = [&] {
            ++waits;
            ++depth;
            if (depth == 1) {
                ++outerWaits;
                switch (outerWaits) {
                case 10:
                    form->Edit6->setText(QStringLiteral("<b>bad</b>"));
                    PostClick(form->Button1);
                    break;
                case 20:
                    form->Edit6->setText(QStringLiteral("1,2"));
                    form->Edit1->setText(QStringLiteral("1E308"));
                    PostClick(form->Button1);
                    break;
                case 30:
                    form->Edit1->setText(QStringLiteral("1"));
                    form->Edit4->setText(QStringLiteral("1E309"));
                    PostClick(form->Button1);
                    break;
                case 40:
                    form->Edit4->setText(QStringLiteral("10"));
                    PostClick(form->Button1);
                    break;
                }
            }
            Application::ProcessMessages();
            --depth;
        };
        QTest::mouseClick(form->Button1, Qt::LeftButton);

        QCOMPARE(log.Texts,
                 (QStringList{QStringLiteral("'<b>bad</b>' is not a valid floating point value."),
                              QStringLiteral("Floating point overflow."),
                              QStringLiteral("Floating point overflow.")}));
        QCOMPARE(outerWaits, 100);
        // The gain of 1E308 overflows u in the nested run's first step, before its first wait
        // (the outer run has moved the output off the setpoint); the last nested run completes.
        QCOMPARE(waits, 100 + 100);
        QCOMPARE(Bits(Simulation.ProcessOutput), Bits(Simulation.OutputTrace[99]));
        QCOMPARE(form->Chart1->Series(1).Count(), 100);
    }

    // Closing the window while runs are nested: the window stays, every run completes, then the
    // program's loop ends.
    void closeDuringNestedRuns() {
        const std::unique_ptr<TForm1> form = StartWindow(U',');
        form->show();
        FastTicks ticks;
        ReportLog log;
        int waits = 0;
        int depth = 0;
        int maxDepth = 0;
        bool hidden = false;
        bool closeAccepted = false;
        ticks.Hook = [&] {
            ++waits;
            ++depth;
            maxDepth = std::max(maxDepth, depth);
            if (waits == 5 || waits == 50 || waits == 120) {
                PostClick(form->Button1);
            }
            if (waits == 60) {
                closeAccepted = form->close();
            }
            hidden |= !form->isVisible();
            Application::ProcessMessages();
            --depth;
        };
        PostClick(form->Button1);
        const LoopWatchdog watchdog(60000);
        Application::Instance().Run();

        QVERIFY(!watchdog.Fired);
        QVERIFY(!closeAccepted);
        QVERIFY(!hidden);
        QCOMPARE(log.Texts, QStringList{});
        // The clicks land in the outer run, in the first nested run and in the second: four
        // runs, each inside the one before.
        QCOMPARE(waits, 400);
        QCOMPARE(maxDepth, 4);
        QVERIFY(Application::Instance().Terminated());
    }
};

PID_WINDOW_TEST_MAIN(NestedAbuseTest)
#include "NestedAbuseTest.moc"
