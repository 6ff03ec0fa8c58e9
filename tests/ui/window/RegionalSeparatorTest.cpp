// SPDX-License-Identifier: MIT
// Runs under a regional setting chosen by CMakeLists.txt, which also names the decimal symbol
// that setting has (PID_EXPECTED_SEPARATOR).
#include "tests/support/WindowTestSupport.h"

#include "chart/TChart.h"
#include "simulation/RegulatorField.h"
#include "text/Utf8.h"
#include "ui/window/TEdit.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>

#include <string>

namespace {

// A field's start text written with the given separator instead of the comma.
QString StartText(const FieldText& field, const QString& separator) {
    return QString::fromUtf8(field.DefaultText.data(),
                             static_cast<qsizetype>(field.DefaultText.size()))
        .replace(QLatin1Char(','), separator);
}

QStringList LabelTexts(const std::vector<TAxisLabel>& labels) {
    QStringList texts;
    for (const TAxisLabel& label : labels) {
        texts << label.Text;
    }
    return texts;
}

QStringList LabelTexts(const TChart& chart) {
    return LabelTexts(chart.LeftAxisLabels());
}

} // namespace

// The window's displays, the chart's axis labels and pid-trace all use the one regional symbol.
class RegionalSeparatorTest : public QObject {
    Q_OBJECT

private slots:
    void windowChartAndPidTraceAgree() {
        const QString expected = qEnvironmentVariable("PID_EXPECTED_SEPARATOR");
        QCOMPARE(expected.size(), 1);
        const QString separator =
            QString::fromUtf8(EncodeUtf8(Application::Instance().DecimalSeparator()));
        QCOMPARE(separator, expected);

        // The start texts are written with a comma: elsewhere the window opens with a report.
        ReportLog log;
        const std::unique_ptr<TForm1> form =
            StartWindow(Application::Instance().DecimalSeparator());
        log.Texts.clear();
        QStringList traceArguments;
        for (const FieldText& field : kFieldTexts) {
            const QString text = StartText(field, separator);
            form->FieldEdit(field.Field)->setText(text);
            traceArguments << QString::fromUtf8(field.Name.data(),
                                                static_cast<qsizetype>(field.Name.size())) +
                                  u'=' + text;
        }
        traceArguments << QStringLiteral("InitialOutput=") + form->Edit5->text();
        HandleEvent([&] { form->FormCreate(); });
        FastTicks ticks;
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(log.Texts, QStringList{});
        QVERIFY(form->Label7->text().contains(separator));
        QVERIFY(form->Label9->text().contains(separator));

        // Labels of a range with fractions.
        form->Chart1->ShowRanges({0.0, 99.0}, {0.0, 0.5});
        QStringList fractions;
        const std::vector<TAxisLabel> labels = form->Chart1->LeftAxisLabels();
        for (const TAxisLabel& label : labels) {
            if (label.Value != 0.0 && label.Value != 0.5 * 2) {
                fractions << label.Text;
            }
        }
        QVERIFY(!fractions.isEmpty());
        for (const QString& text : fractions) {
            QVERIFY2(text.startsWith(u'0' + separator), qPrintable(text));
        }

        // A change of the regional settings reaches the chart too.
        Application::Instance().SetDecimalSeparator(U'|');
        QCOMPARE(uint(form->Chart1->DecimalSeparator()), uint('|'));
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(qApp, &change);
        QCOMPARE(uint(form->Chart1->DecimalSeparator()),
                 uint(Application::Instance().DecimalSeparator()));
        QCOMPARE(LabelTexts(*form->Chart1), LabelTexts(labels));

        // pid-trace, started from the same texts under the same setting, ends on the same displays.
        QProcess trace;
        trace.start(QStringLiteral(PID_TRACE_PATH), traceArguments);
        QVERIFY(trace.waitForFinished(30000));
        QCOMPARE(trace.exitCode(), 0);
        const QStringList lines =
            QString::fromUtf8(trace.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        const QStringList last = lines.last().split(u'\t');
        QCOMPARE(last.at(last.size() - 2), form->Label9->text());
        QCOMPARE(last.at(last.size() - 1), form->Label7->text());
    }
};

PID_WINDOW_TEST_MAIN(RegionalSeparatorTest)
#include "RegionalSeparatorTest.moc"
