// SPDX-License-Identifier: MIT
#include "tests/support/WindowTestSupport.h"

#include "chart/TChart.h"
#include "ui/window/ReportBox.h"
#include "ui/window/TEdit.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Joins the pieces with +, so the typed text goes in unchanged whatever it holds. Both fieldText
// and reportBox take their expected message from here.
QString ConversionReport(const QString& text) {
    return QStringLiteral("'") + text + QStringLiteral("' is not a valid floating point value.");
}

// Null when the form has no TEdit of that object name; fieldText checks this before it uses the
// field.
TEdit* FieldNamed(TForm1& form, const QString& name) {
    return form.findChild<TEdit*>(name);
}

} // namespace

// Whatever lands in a field ends in the report quoting it literally, or in a correct run: a wrong
// separator, markup, control characters, other scripts, nothing at all, a megabyte.
class FieldAbuseTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Nothing the program does may write a file; run it in an empty folder to see that.
        QVERIFY(workDir_.isValid());
        QVERIFY(QDir::setCurrent(workDir_.path()));
    }

    // Runs after the last test function and looks into the folder that initTestCase made current,
    // so a file or folder created there through a relative path by any test fails the suite.
    void cleanupTestCase() {
        QCOMPARE(QDir(workDir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{});
    }

    void fieldText_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("report"); // empty: the run completes

        // The expected report is built from the same text as the row, so the two cannot drift
        // apart.
        const auto rejected = [](const char* row, const char* edit, const QString& text) {
            QTest::newRow(row) << QString::fromLatin1(edit) << text << ConversionReport(text);
        };
        const auto overflowing = [](const char* row, const char* edit, const QString& text) {
            QTest::newRow(row) << QString::fromLatin1(edit) << text
                               << QStringLiteral("Floating point overflow.");
        };
        rejected("letters", "Edit6", QStringLiteral("abc"));
        // The window is started with a comma as its separator, so a point makes the number
        // malformed.
        rejected("point as separator", "Edit7", QStringLiteral("-1.2"));
        rejected("blanks kept", "Edit3", QStringLiteral(" x "));
        rejected("Cyrillic", "Edit6", QStringLiteral("один"));
        rejected("bold markup", "Edit1", QStringLiteral("<b>x</b>"));
        rejected("image markup", "Edit1", QStringLiteral("<img src=x>"));
        rejected("entity", "Edit2", QStringLiteral("&amp;"));
        rejected("script", "Edit4", QStringLiteral("<script>alert(1)</script>"));
        rejected("format specifiers", "Edit3", QStringLiteral("%s%n%d"));
        rejected("control characters", "Edit1", QStringLiteral("1\x01\x1b[31m"));
        rejected("carriage return", "Edit1", QStringLiteral("1\r2"));
        // Put together from pieces around QChar(0), which gives a string of three characters; the
        // report has to carry on past the NUL.
        rejected("NUL inside", "Edit1", QStringLiteral("1") + QChar(0) + QStringLiteral("2"));
        rejected("tab before", "Edit2", QStringLiteral("\t1"));
        rejected("tab inside", "Edit6", QStringLiteral("1,\t2"));
        rejected("right-to-left", "Edit1", QStringLiteral("\u05E9\u05DC\u05D5\u05DD"));
        rejected("right-to-left mark", "Edit1", QStringLiteral("\u200F1"));
        rejected("arabic digits", "Edit1", QStringLiteral("\u0661\u066B\u0665"));
        rejected("emoji", "Edit1", QStringLiteral("\U0001F600"));
        rejected("emoji after digits", "Edit1", QStringLiteral("1\U0001F600"));
        rejected("empty", "Edit1", QString());
        rejected("blank", "Edit7", QStringLiteral(" "));
        // Expected to be refused as malformed, not as an overflow, while the same count of digits
        // after the comma, in the last row, is accepted.
        rejected("megabyte of digits", "Edit1", QString(1 << 20, QLatin1Char('1')));
        rejected("megabyte of letters", "Edit2", QString(1 << 20, QLatin1Char('x')));

        // Well formed but above the largest double, about 1.8E308, so the overflow report is
        // expected instead of the conversion one.
        overflowing("beyond the double range", "Edit4", QStringLiteral("1E309"));
        overflowing("beyond the double range, negative", "Edit5", QStringLiteral("-1E999"));
        // Blanks around a number are accepted even at 2^19 on each side, whereas the row with a
        // lone blank is rejected.
        QTest::newRow("megabyte of blanks around a number")
            << QStringLiteral("Edit1")
            << QString(1 << 19, QLatin1Char(' ')) + QStringLiteral("2,5") +
                   QString(1 << 19, QLatin1Char(' '))
            << QString();
        QTest::newRow("megabyte of fraction digits")
            << QStringLiteral("Edit2") << QStringLiteral("0,") + QString(1 << 20, QLatin1Char('3'))
            << QString();
    }

    // After a first run, so that what a stopped run leaves alone is not all zeros.
    void fieldText() {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(QString, report);
        const std::unique_ptr<TForm1> form = StartWindow(U',');
        form->show();
        FastTicks ticks;
        ReportLog log;
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(log.Texts, QStringList{});
        // A copy taken after the completed first run, to compare with the global state once the
        // second run has stopped.
        const SimulationState before = Simulation;
        const QString errorShown = form->Label9->text();
        const QString outputShown = form->Label7->text();
        int waits = 0;
        // Installed only after the first run, so `waits` counts the second run alone: 100 when it
        // completes, 0 when it stops before its first step.
        ticks.Hook = [&] {
            ++waits;
            Application::ProcessMessages();
        };
        TEdit* target = FieldNamed(*form, edit);
        QVERIFY(target);
        target->setText(text);
        // Shows that the field kept every character; if it cut or filtered the text, the report
        // checks below would be testing some other input.
        QCOMPARE(target->text().size(), text.size());
        QTest::mouseClick(form->Button1, Qt::LeftButton);

        if (report.isEmpty()) {
            QCOMPARE(log.Texts, QStringList{});
            QCOMPARE(waits, 100);
            return;
        }
        QCOMPARE(log.Texts.size(), 1);
        // Length first, then a plain == inside QVERIFY, so that a mismatch in the megabyte rows
        // does not hand both strings to QCOMPARE for printing.
        QCOMPARE(log.Texts.front().size(), report.size());
        QVERIFY(log.Texts.front() == report);
        QCOMPARE(log.Captions, QStringList{Application::Instance().Title()});
        // Stopped before the first step: series 0 drawn, the rest empty, state and displays kept.
        QCOMPARE(waits, 0);
        // The stopped run must leave PidTrace as the first run filled it, so series 0 is compared
        // with the saved trace.
        QVERIFY(SeriesShows(form->Chart1->Series(0), before.PidTrace));
        for (int n = 1; n < 4; ++n) {
            QCOMPARE(form->Chart1->Series(n).Count(), 0);
        }
        QVERIFY(SameState(Simulation, before));
        QCOMPARE(form->Label9->text(), errorShown);
        QCOMPARE(form->Label7->text(), outputShown);
    }

    void reportBox_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("markup") << QStringLiteral("<b>x</b><img src=x>&amp;");
        QTest::newRow("megabyte") << QString(1 << 20, QLatin1Char('x'));
        // 2,000,000 repeats of five characters make 10,000,000, with spaces to break lines at,
        // unlike the single unbroken word in the row above. The emoji adds a surrogate pair near
        // the end.
        QTest::newRow("ten megabytes of words")
            << QStringLiteral("word ").repeated(2'000'000) + QStringLiteral("\U0001F600");
    }

    // The real report box: modal, stop icon, captioned with the title, the text as typed;
    // Enter closes it. A message too long for the screen is shown with its middle left out, the
    // box on the screen; Ctrl+C copies the whole message.
    void reportBox() {
        QFETCH(QString, text);
        const std::unique_ptr<TForm1> form = StartWindow(U',');
        form->show();
        form->Edit1->setText(text);
        QString seenMessage;
        QString seenLabel;
        QString copied;
        QRect seenPlace;
        Qt::TextFormat seenFormat = Qt::AutoText;
        QString seenCaption;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        QTimer poll;
        int polls = 0;
        // The click below does not return while the modal box is open, so the box has to be
        // examined from a timer that was started beforehand. What it shows is copied into locals,
        // because the checks run after it has closed.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<ReportBox*>(QApplication::activeModalWidget());
            // The cast gives null both when no modal widget is up and when it is of another type.
            // At 10 ms a poll, 3000 polls are about 30 seconds; the seen values then keep their
            // defaults and the format check fails.
            if (box == nullptr) {
                // A box that never appears must not leave the test waiting for ever.
                if (++polls > 3000) {
                    poll.stop();
                }
                return;
            }
            // Stopped before any key is sent, so that events handled meanwhile cannot enter this
            // lambda again.
            poll.stop();
            seenMessage = box->Message();
            seenLabel = box->text();
            seenPlace = box->frameGeometry();
            seenFormat = box->textFormat();
            seenCaption = box->windowTitle();
            seenIcon = box->icon();
            // Copy has to come before Return, which closes the box.
            QTest::keySequence(box, QKeySequence::Copy);
            copied = QGuiApplication::clipboard()->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        poll.start(10);
        QTest::mouseClick(form->Button1, Qt::LeftButton);

        const QString report = ConversionReport(text);
        QCOMPARE(seenFormat, Qt::PlainText);
        QVERIFY(seenMessage == report);
        QCOMPARE(seenCaption, Application::Instance().Title());
        QCOMPARE(seenIcon, QMessageBox::Critical);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // The clipboard holds more than the message, so the check is for the whole report on a
        // line of its own, even where the label shows a shortened one.
        QVERIFY(copied.contains(QLatin1Char('\n') + report + QLatin1Char('\n')));
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(seenPlace));
        // Only the markup row is this short; its label must equal the report exactly, with nothing
        // left out.
        if (report.size() < 1000) {
            QCOMPARE(seenLabel, report);
        } else {
            // Both ends of the message stay readable.
            QVERIFY(seenLabel.size() < 20'000);
            // The label of a long message may contain zero-width spaces (U+200B), which are not
            // part of the report and would upset the comparison of the first and last 100
            // characters.
            const QString shown = QString(seenLabel).remove(QChar(0x200B));
            QVERIFY(shown.startsWith(report.left(100)));
            QVERIFY(shown.endsWith(report.right(100)));
            // The ellipsis character U+2026 marks where the middle was left out.
            QVERIFY(seenLabel.contains(QChar(0x2026)));
        }
    }

private:
    // Created with the test object, before initTestCase checks it; Qt replaces the XXXXXX to make
    // the name unique and by default removes the folder on destruction.
    QTemporaryDir workDir_{QDir::tempPath() + QStringLiteral("/pid-abuse-XXXXXX")};
};

PID_WINDOW_TEST_MAIN(FieldAbuseTest)
#include "FieldAbuseTest.moc"
