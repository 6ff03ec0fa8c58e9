// SPDX-License-Identifier: MIT
#include "tests/support/WindowTestSupport.h"

#include "chart/TChart.h"
#include "ui/window/TEdit.h"
#include "ui/window/TRichEdit.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Runs the form's creation handler and its start button with a comma or a point as decimal
// separator, and checks what is reported, stored and shown. The separator is chosen and a
// ReportLog is in place before the form starts up, so the first conversion already meets both. The
// results are read from the global Simulation state, which outlives a form, and from the form's
// controls.
bool AllZero(const TraceBuffer& buffer) {
    return std::all_of(buffer.begin(), buffer.end(), [](double v) { return v == 0.0; });
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void formCreate_data() {
        QTest::addColumn<uint>("separator");
        QTest::addColumn<QString>("initialOutput");
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<double>("processOutput");
        QTest::addColumn<bool>("described");

        QTest::newRow("comma") << uint(',') << "10,0" << QStringList{} << 10.0 << true;
        QTest::newRow("point") << uint('.') << "10,0"
                               << QStringList{QStringLiteral(
                                      "'10,0' is not a valid floating point value.")}
                               << 0.0 << false;
        // The largest double is about 1.8E308, so 1E309 is reported as an overflow and the output
        // stays at zero.
        QTest::newRow("beyond the double range")
            << uint(',') << "1E309" << QStringList{QStringLiteral("Floating point overflow.")}
            << 0.0 << false;
        // 1E-400 lies below the smallest double above zero, about 4.9E-324; it becomes 0.0 without
        // a report, so the handler goes on to the description.
        QTest::newRow("below the double range")
            << uint(',') << "1E-400" << QStringList{} << 0.0 << true;
        QTest::newRow("negative") << uint(',') << " -2,5 " << QStringList{} << -2.5 << true;
    }

    // From a program start (state at zero): the buffers are zeroed in any case, the rest stops at
    // the first error.
    void formCreate() {
        QFETCH(uint, separator);
        QFETCH(QString, initialOutput);
        QFETCH(QStringList, reports);
        QFETCH(double, processOutput);
        QFETCH(bool, described);

        Simulation = SimulationState{};
        // Non-zero fills make the later zero checks prove that the handler cleared each buffer; a
        // fresh state could hide a skipped one.
        Simulation.PidTrace.fill(1.0);
        Simulation.ErrorTrace.fill(2.0);
        Simulation.OutputTrace.fill(3.0);
        Application::Instance().SetDecimalSeparator(static_cast<char32_t>(separator));
        ReportLog log;
        TForm1 form;
        form.Edit5->setText(initialOutput);
        HandleEvent([&] { form.FormCreate(); });

        QCOMPARE(log.Texts, reports);
        QCOMPARE(Simulation.StepCount, 100);
        QVERIFY(AllZero(Simulation.PidTrace));
        QVERIFY(AllZero(Simulation.ErrorTrace));
        QVERIFY(AllZero(Simulation.OutputTrace));
        QCOMPARE(Bits(Simulation.ProcessOutput), Bits(processOutput));
        // The box keeps its initial text, its own name, when the conversion fails before the
        // description is set.
        QCOMPARE(form.RichEdit1->Text(), described ? Description() : QStringLiteral("RichEdit1"));
        QCOMPARE(form.Label7->text(), QStringLiteral("0,0"));
        QCOMPARE(form.Label9->text(), QStringLiteral("0,0"));
    }

    // The start-up report comes while Form1 is already set and before the window is shown.
    void reportBeforeTheWindowAppears() {
        Simulation = SimulationState{};
        Application::Instance().SetDecimalSeparator(U'.');
        ReportLog log;
        bool formSet = false;
        bool hidden = false;
        // This runs inside the report, before CreateForm1 returns, so it sees the state at that
        // moment. Without a report both flags stay false and the checks fail.
        log.OnReport = [&] {
            formSet = Form1 != nullptr;
            hidden = formSet && !Form1->isVisible();
        };
        const std::unique_ptr<TForm1> form(CreateForm1());
        QCOMPARE(Form1, form.get());
        QCOMPARE(log.Texts.size(), 1);
        QVERIFY(formSet);
        QVERIFY(hidden);
    }

    // Under a point every press reports the first field read, after the chart was cleared.
    void pressUnderPoint() {
        ReportLog log;
        const std::unique_ptr<TForm1> form = StartWindow(U'.');
        form->show();
        QCOMPARE(log.Texts,
                 QStringList{QStringLiteral("'10,0' is not a valid floating point value.")});
        for (int press = 1; press <= 2; ++press) {
            QTest::mouseClick(form->Button1, Qt::LeftButton);
            // One report came at start-up and each press adds one: 2 after the first press, 3
            // after the second.
            QCOMPARE(log.Texts.size(), press + 1);
            // '1,2' is the text of Edit6, so the press stops there before it converts another
            // field with a comma, such as '0,3' in Edit2.
            QCOMPARE(log.Texts.last(),
                     QStringLiteral("'1,2' is not a valid floating point value."));
            // Series 0 holds 100 points after the second press too, not 200, so the points of one
            // press do not pile up on the last.
            QCOMPARE(form->Chart1->Series(0).Count(), 100);
            for (int n = 1; n < 4; ++n) {
                QCOMPARE(form->Chart1->Series(n).Count(), 0);
            }
            QCOMPARE(Bits(Simulation.ProcessOutput), Bits(0.0));
            QCOMPARE(form->Label7->text(), QStringLiteral("0,0"));
            QCOMPARE(form->Label9->text(), QStringLiteral("0,0"));
        }
        QVERIFY(AllZero(Simulation.PidTrace));
    }
};

PID_WINDOW_TEST_MAIN(StartupTest)
#include "StartupTest.moc"
