// SPDX-License-Identifier: MIT
#include "tests/support/WindowTestSupport.h"

#include "chart/TChart.h"
#include "ui/window/TEdit.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Formats a value as the displays do, so traces can be checked against literals. These carry at
// most 15 significant digits, so checks for exact equality compare Bits instead.
QString Text(double value) {
    return QString::fromUtf8(FormatNumber(value, Application::Instance().DecimalSeparator()));
}

} // namespace

class RunTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init and cleanup around every test and every data row, so none inherits the
    // field texts of another.
    void init() {
        form_ = StartWindow(U',');
        form_->show();
    }
    // Runs after a failed test as well, and destroys the window before the next one is made.
    void cleanup() { form_.reset(); }

    void press() {
        FastTicks ticks;
        ReportLog log;
        QTest::mouseClick(form_->Button1, Qt::LeftButton);

        QVERIFY(log.Texts.isEmpty());
        QCOMPARE(form_->Label9->text(), QStringLiteral("3,20764664790594"));
        QCOMPARE(form_->Label7->text(), QStringLiteral("6,63603898316085"));
        // The last step's output stays behind as the state from which the next run starts.
        QCOMPARE(Bits(Simulation.ProcessOutput), Bits(Simulation.OutputTrace[99]));
        QCOMPARE(Text(Simulation.OutputTrace[0]), QStringLiteral("0,249973959147123"));
        QCOMPARE(Text(Simulation.ErrorTrace[63]), QStringLiteral("4,43748013800871E-6"));
        QCOMPARE(Text(Simulation.PidTrace[45]), QStringLiteral("0,998570610907523"));

        QVERIFY(SeriesShows(form_->Chart1->Series(0), TraceBuffer{}));
        QVERIFY(SeriesShows(form_->Chart1->Series(1), Simulation.PidTrace));
        QVERIFY(SeriesShows(form_->Chart1->Series(2), Simulation.ErrorTrace));
        QVERIFY(SeriesShows(form_->Chart1->Series(3), Simulation.OutputTrace));
    }

    void keysOnTheFocusedButton_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("presses");
        QTest::newRow("Return presses it")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true;
        QTest::newRow("keypad Enter presses it")
            << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
        QTest::newRow("Space presses it") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << true;
        QTest::newRow("Ctrl+Return leaves it")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
        QTest::newRow("a letter leaves it") << int(Qt::Key_A) << Qt::KeyboardModifiers() << false;
    }

    void keysOnTheFocusedButton() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, presses);
        FastTicks ticks;
        ReportLog log;
        form_->Button1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form_->Button1, Qt::Key(key), modifiers);

        QVERIFY(log.Texts.isEmpty());
        // The start text 0,0 still on the display shows that no run took place, since a run would
        // have replaced it.
        QCOMPARE(form_->Label7->text(),
                 presses ? QStringLiteral("6,63603898316085") : QStringLiteral("0,0"));
    }

    // The second run starts from the first run's last output; only the derivative term forgets.
    void secondPress() {
        FastTicks ticks;
        ReportLog log;
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        // A copy, because the next press overwrites Simulation.
        const SimulationState first = Simulation;
        QTest::mouseClick(form_->Button1, Qt::LeftButton);

        QVERIFY(log.Texts.isEmpty());
        // The first run ended at 6.63603898316085, so against a setpoint of 10 the error is
        // 3.36396101683915 at once. The signal is twice that, 6.7279220336783.
        QCOMPARE(Text(Simulation.ErrorTrace[0]), QStringLiteral("3,36396101683915"));
        QCOMPARE(Text(Simulation.PidTrace[0]), QStringLiteral("6,7279220336783"));
        // The two runs start from different outputs, so the first three steps are left out; from
        // step 3 on they must agree bit for bit.
        for (int k = 3; k < kTraceCapacity; ++k) {
            QCOMPARE(Bits(Simulation.PidTrace[k]), Bits(first.PidTrace[k]));
            QCOMPARE(Bits(Simulation.OutputTrace[k]), Bits(first.OutputTrace[k]));
        }
        QVERIFY(SeriesShows(form_->Chart1->Series(0), first.PidTrace));
        QVERIFY(SeriesShows(form_->Chart1->Series(1), Simulation.PidTrace));
        QCOMPARE(form_->Label7->text(), QStringLiteral("6,63603898316085"));
    }

    // Edit5 gave the start output once; at a run it is only the bound.
    void initialOutputFieldIsReadOnlyAtStartUp() {
        FastTicks ticks;
        form_->Edit5->setText(QStringLiteral("3"));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        // The output still starts at 10, equal to the setpoint, so the first error is 0; with 3
        // taken as the start it would be 7.
        QCOMPARE(Bits(Simulation.ErrorTrace[0]), Bits(0.0));
        for (double u : Simulation.PidTrace) {
            QVERIFY(u >= -3.0 && u <= 3.0);
        }
        // The error is about 9.75 at this step, and the signal it calls for is cut to exactly the
        // bound.
        QCOMPARE(Bits(Simulation.PidTrace[1]), Bits(3.0));
    }

    // Each press reads the fields in the run's order and reports the first wrong one, so with
    // every field wrong the reports name them in that order as they are put right one by one.
    void fieldsAreReadInTheRunsOrder() {
        FastTicks ticks;
        ReportLog log;
        const QStringList order = {QStringLiteral("Edit6"), QStringLiteral("Edit7"),
                                   QStringLiteral("Edit1"), QStringLiteral("Edit2"),
                                   QStringLiteral("Edit3"), QStringLiteral("Edit4"),
                                   QStringLiteral("Edit5")};
        QStringList startTexts;
        for (const QString& name : order) {
            TEdit* edit = form_->findChild<TEdit*>(name);
            startTexts.append(edit->text());
            // Each wrong text contains its field's name, so the report tells which field was read:
            // Edit6? first, then Edit7? once Edit6 is right.
            edit->setText(name + QStringLiteral("?"));
        }
        for (qsizetype n = 0; n < order.size(); ++n) {
            QTest::mouseClick(form_->Button1, Qt::LeftButton);
            // Exactly one new report per press: reading stops at the first wrong field, although
            // later ones are wrong too.
            QCOMPARE(log.Texts.size(), n + 1);
            QCOMPARE(log.Texts.last(),
                     QStringLiteral("'%1?' is not a valid floating point value.").arg(order[n]));
            form_->findChild<TEdit*>(order[n])->setText(startTexts[n]);
        }
        // All put right: the run is the default one.
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        // The last press has added no report.
        QCOMPARE(log.Texts.size(), order.size());
        QCOMPARE(form_->Label7->text(), QStringLiteral("6,63603898316085"));
    }

    // Step 2's u overflows: that step's error is shown and recorded, its output is not.
    void overflowInsideAStep() {
        FastTicks ticks;
        ReportLog log;
        // Step 1 has an error of 0, so even this gain gives a finite signal and the usual first
        // output, 0.249973959147123. Step 2 has the error 10 - 0.249973959147123 =
        // 9.75002604085288, and 1E308 times that is about 9.75E308, beyond the largest double of
        // about 1.8E308.
        form_->Edit1->setText(QStringLiteral("1E308"));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);

        QCOMPARE(log.Texts, QStringList{QStringLiteral("Floating point overflow.")});
        QCOMPARE(form_->Label9->text(), QStringLiteral("9,75002604085288"));
        QCOMPARE(form_->Label7->text(), QStringLiteral("0,249973959147123"));
        QCOMPARE(Text(Simulation.ErrorTrace[1]), QStringLiteral("9,75002604085288"));
        // Index 1 is step 2. Its slot still holds zero, as the overflow came before a signal could
        // be stored.
        QCOMPARE(Bits(Simulation.PidTrace[1]), Bits(0.0));
        QCOMPARE(Text(Simulation.ProcessOutput), QStringLiteral("0,249973959147123"));
        QCOMPARE(Bits(form_->Chart1->Series(2).YValue(1)), Bits(Simulation.ErrorTrace[1]));
        // The series is drawn from the whole buffer, so it has 100 points although only step 1
        // gave a signal.
        QCOMPARE(form_->Chart1->Series(1).Count(), 100);
        QCOMPARE(Bits(form_->Chart1->Series(1).YValue(1)), Bits(0.0));
    }

    // The program keeps running after a report: the next press runs in full.
    void runAfterAnError() {
        FastTicks ticks;
        ReportLog log;
        form_->Edit6->setText(QStringLiteral("?"));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        // With 1,2 in the field the result equals that of an untouched window, which shows that
        // the failed press did not move the start output.
        form_->Edit6->setText(QStringLiteral("1,2"));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        QCOMPARE(log.Texts.size(), 1);
        QCOMPARE(form_->Label7->text(), QStringLiteral("6,63603898316085"));
    }

private:
    std::unique_ptr<TForm1> form_;
};

PID_WINDOW_TEST_MAIN(RunTest)
#include "RunTest.moc"
