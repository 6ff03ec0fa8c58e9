// SPDX-License-Identifier: MIT
// pid-trace's picture of the chart against a grab of the window's Chart1 after the same presses.
#include "tests/support/WindowTestSupport.h"

#include "chart/TChart.h"
#include "ui/window/TEdit.h"

#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using FieldTexts = QList<QPair<QString, QString>>;

// Finds the edit box behind a pid-trace field name. The boxes are not numbered in the fields'
// order (Kp is Edit1, ErrorMax is Edit6), so this table is the one place that ties the two
// together. A name outside it gives null, and the test uses the result at once, so a row may name
// just these seven fields.
TEdit* EditOf(TForm1& form, const QString& name) {
    const QList<QPair<QString, TEdit*>> edits{{"ErrorMax", form.Edit6},   {"ErrorMin", form.Edit7},
                                              {"Kp", form.Edit1},         {"Ki", form.Edit2},
                                              {"Kd", form.Edit3},         {"Setpoint", form.Edit4},
                                              {"OutputBound", form.Edit5}};
    for (const auto& [field, edit] : edits) {
        if (field == name) {
            return edit;
        }
    }
    return nullptr;
}

// The number of pixels that differ, and where the first one is.
QString Differences(const QImage& a, const QImage& b) {
    // The loops take their bounds from the first image, so both must have one size; the test
    // compares the sizes before it gets here.
    int count = 0;
    QPoint first;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // The right side of && runs for a differing pixel alone, and the postfix increment
            // yields the old count, so the first position is stored once. With differences at 5,2
            // and 1,3 the text says 2 pixels, the first at 5,2: rows are scanned from the top.
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0) {
                first = QPoint(x, y);
            }
        }
    }
    return QStringLiteral("%1 pixels differ, the first at %2,%3")
        .arg(count)
        .arg(first.x())
        .arg(first.y());
}

} // namespace

// Gives the same texts and the same number of presses to the window, through its edit boxes and
// Button1, and to pid-trace, through its arguments, then demands equal pixels.
class PlotMatchesWindowTest : public QObject {
    Q_OBJECT

private slots:
    void pictureEqualsTheWindowsChart_data() {
        QTest::addColumn<int>("presses");
        QTest::addColumn<FieldTexts>("fields");
        // An empty list leaves both programs at their own start texts, so this row also checks
        // that those agree.
        QTest::newRow("first press") << 1 << FieldTexts{};
        QTest::newRow("second press starts from the first's end") << 2 << FieldTexts{};
        QTest::newRow("output bound zero") << 3 << FieldTexts{{"OutputBound", "0"}};
        QTest::newRow("gains that overshoot a reachable setpoint")
            << 2 << FieldTexts{{"Setpoint", "5"}, {"Kp", "4"}, {"Ki", "2"}, {"Kd", "0"}};
        QTest::newRow("field error leaves only series 0") << 2 << FieldTexts{{"Kp", "x"}};
        // The decimal comma in 1,7E308 is read with the comma the window is started with, and by
        // pid-trace under its Russian locale.
        QTest::newRow("overflow stops a run inside its steps")
            << 1
            << FieldTexts{{"Setpoint", "1E308"},
                          {"ErrorMax", "1,7E308"},
                          {"ErrorMin", "-1"},
                          {"Ki", "0"},
                          {"Kd", "0"}};
    }

    void pictureEqualsTheWindowsChart() {
        QFETCH(int, presses);
        QFETCH(FieldTexts, fields);

        // The separator here and the locale given to pid-trace below have to agree, or the same
        // text would be a number on one side and an error on the other.
        const std::unique_ptr<TForm1> form = StartWindow(U',');
        form->show();
        QStringList arguments{"--runs", QString::number(presses)};
        for (const auto& [name, text] : fields) {
            EditOf(*form, name)->setText(text);
            arguments << name + '=' + text;
        }
        {
            // Both objects live in this block just for the clicks and are gone before the chart is
            // grabbed.
            FastTicks ticks;
            ReportLog log;
            for (int press = 0; press < presses; ++press) {
                QTest::mouseClick(form->Button1, Qt::LeftButton);
            }
        }
        // Both pictures are brought to one pixel format, so that the comparison is about colours
        // and not about how each image was stored.
        const QImage window = form->Chart1->grab().toImage().convertToFormat(QImage::Format_RGB32);

        QTemporaryDir dir;
        const QString path = dir.filePath("chart.png");
        QProcess trace;
        // This environment starts empty and replaces the inherited one, so the locale variables of
        // whoever runs the test do not reach pid-trace.
        QProcessEnvironment environment;
        environment.insert("LC_ALL", "ru_RU.UTF-8");
        trace.setProcessEnvironment(environment);
        trace.start(PID_TRACE_PATH, arguments << "--plot-look"
                                              << "window"
                                              << "--plot" << path);
        QVERIFY(trace.waitForFinished(60000));
        const QImage picture = QImage(path).convertToFormat(QImage::Format_RGB32);

        // A picture that was not written loads as a null image of size 0 x 0 and fails here,
        // before the pixels are compared.
        QCOMPARE(picture.size(), QSize(769, 465));
        QCOMPARE(window.size(), picture.size());
        QVERIFY2(window == picture, qPrintable(Differences(window, picture)));
    }
};

PID_WINDOW_TEST_MAIN(PlotMatchesWindowTest)
#include "PlotMatchesWindowTest.moc"
