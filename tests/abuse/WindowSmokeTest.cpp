// SPDX-License-Identifier: MIT
#include "tests/support/WindowTestSupport.h"

#include "chart/TChart.h"
#include "ui/window/TEdit.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <valgrind/valgrind.h>

// The window's whole life once over: start-up, a run, a repaint, a failing field, a nested run,
// a close during a run, tear-down. Small enough to run under valgrind, where long double is
// computed with 64-bit doubles, so the digit-exact checks are left out there.
class WindowSmokeTest : public QObject {
    Q_OBJECT

private slots:
    void wholeLife() {
        const bool exactArithmetic = RUNNING_ON_VALGRIND == 0;
        std::unique_ptr<TForm1> form = StartWindow(U',');
        form->show();
        FastTicks ticks;
        ReportLog log;
        QCOMPARE(form->Label7->text(), QStringLiteral("0,0"));

        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(log.Texts, QStringList{});
        if (exactArithmetic) {
            QCOMPARE(form->Label7->text(), QStringLiteral("6,63603898316085"));
            QCOMPARE(form->Label9->text(), QStringLiteral("3,20764664790594"));
        }
        QCOMPARE(Bits(Simulation.ProcessOutput), Bits(Simulation.OutputTrace[99]));
        for (int series = 0; series < 4; ++series) {
            QCOMPARE(form->Chart1->Series(series).Count(), 100);
        }
        QImage picture(form->size(), QImage::Format_RGB32);
        form->render(&picture);
        QVERIFY(picture.pixelColor(form->Chart1->geometry().center()).isValid());

        form->Edit7->setText(QStringLiteral("x"));
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(log.Texts,
                 QStringList{QStringLiteral("'x' is not a valid floating point value.")});
        form->Edit7->setText(QStringLiteral("-1,2"));

        int waits = 0;
        ticks.Hook = [&] {
            if (++waits == 10) {
                QTest::mouseClick(form->Button1, Qt::LeftButton);
            }
            if (waits == 150) {
                QVERIFY(!form->close());
            }
            Application::ProcessMessages();
        };
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(waits, 200);
        QVERIFY(form->isVisible());
        QVERIFY(Application::Instance().Terminated());
        form.reset();
    }
};

PID_WINDOW_TEST_MAIN(WindowSmokeTest)
#include "WindowSmokeTest.moc"
