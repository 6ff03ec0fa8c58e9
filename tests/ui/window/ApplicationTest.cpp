// SPDX-License-Identifier: MIT
#include "tests/support/WindowTestSupport.h"

#include "chart/TChart.h"
#include "simulation/Exceptions.h"
#include "ui/window/TEdit.h"
#include "ui/window/WindowHost.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Paints = 0;

protected:
    // Returns false for every event, so the widget still gets it and really paints; true would
    // swallow the very paint being counted.
    bool eventFilter(QObject*, QEvent* event) override {
        Paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// A copy of what the box held while it was open, since it has closed by the time the test checks
// it. Text and Format come from the box's properties, LabelText and LabelFormat from the label
// that draws them, so a difference between the two shows up. Found stays false when no box was
// seen.
struct ShownBox {
    QString Caption;
    QString Text;
    QString LabelText;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    Qt::TextFormat Format = Qt::AutoText;
    Qt::TextFormat LabelFormat = Qt::AutoText;
    Qt::WindowModality Modality = Qt::NonModal;
    int Buttons = 0;
    bool Found = false;
};

// Waits for the error box, takes its contents and presses its OK button.
void DismissBoxWhenShown(ShownBox& shown) {
    // The click that opens the box does not return until the box is closed, so a timer running in
    // the box's event loop has to answer it. The lambda writes through a reference: shown must
    // outlive the polling.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &shown] {
        // Null while no modal window is open or when it is not a message box; the next tick then
        // tries again.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        shown.Found = true;
        shown.Caption = box->windowTitle();
        shown.Text = box->text();
        shown.Icon = box->icon();
        shown.Format = box->textFormat();
        shown.Modality = box->windowModality();
        shown.Buttons = box->buttons().size();
        // Qt gives the text label this internal object name. Without a match LabelText stays empty
        // and the test's comparison fails.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            shown.LabelText = label->text();
            shown.LabelFormat = label->textFormat();
        }
        box->button(QMessageBox::Ok)->click();
        // The timer is deleted later because this lambda is running from its own signal.
        poll->deleteLater();
    });
    poll->start(10);
}

} // namespace

class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void title_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        // The directory goes, the name is cut at its first dot and the letters after the first
        // become lower case: PID.EXE gives PID, then Pid.
        QTest::newRow("upper-case name with extension") << "C:/Program Files/PID/PID.EXE"
                                                        << "Pid";
        QTest::newRow("this program") << "/usr/local/bin/pid-regulator"
                                      << "pid-regulator";
        QTest::newRow("cut at the first dot") << "/opt/My.Regulator.Tool"
                                              << "My";
        QTest::newRow("first letter kept") << "/bin/pID"
                                           << "pid";
        QTest::newRow("Cyrillic") << "/bin/РЕГУЛЯТОР.exe"
                                  << "Регулятор";
        // The first dot is at position 0, so nothing is left before it.
        QTest::newRow("no stem") << "/bin/.hidden"
                                 << "";
    }

    void title() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitle(path), title);
    }

    // This test program is built as PID.EXE.
    void titleOfThisProgram() { QCOMPARE(Application::Instance().Title(), QStringLiteral("Pid")); }

    // The test runs under LC_ALL=ru_RU.UTF-8.
    void decimalSeparatorFollowsTheRegionalSettings() {
        QCOMPARE(uint(Application::Instance().DecimalSeparator()), uint(','));
        // A value unlike the regional one, so the last check passes only if the event has brought
        // the comma back. sendEvent delivers at once, without an event loop.
        Application::Instance().SetDecimalSeparator(U'.');
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(qApp, &change);
        QCOMPARE(uint(Application::Instance().DecimalSeparator()), uint(','));
    }

    void processMessagesPaintsAnUpdatedChart() {
        const std::unique_ptr<TForm1> form = StartWindow(U',');
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Clears the paints left over from showing the window before counting starts.
        Application::ProcessMessages();
        PaintCounter counter(form->Chart1);

        const TraceBuffer values{1.0, 2.0, 3.0};
        WindowHost(form->Fields(), *form->Label7, *form->Label9, *form->Chart1)
            .Chart()
            .ShowTrace(SeriesIndex::Output, values);
        // Changing a series only schedules a repaint. The first pass of event processing performs
        // it, the second finds nothing left to paint.
        QCOMPARE(counter.Paints, 0);
        Application::ProcessMessages();
        QCOMPARE(counter.Paints, 1);
        Application::ProcessMessages();
        QCOMPARE(counter.Paints, 1);
    }

    void handlerErrorIsReportedAndTheProgramGoesOn() {
        ReportLog reports;
        bool after = false;
        HandleEvent([] { throw EConvertError("x"); });
        HandleEvent([&] { after = true; });
        QVERIFY(after);
        QCOMPARE(reports.Texts,
                 QStringList{QStringLiteral("'x' is not a valid floating point value.")});
        QCOMPARE(reports.Captions, QStringList{QStringLiteral("Pid")});
    }

    void overflowReport() {
        ReportLog reports;
        HandleEvent([] { throw EOverflow(); });
        QCOMPARE(reports.Texts, QStringList{QStringLiteral("Floating point overflow.")});
    }

    void realBoxShowsMarkupLiterally() {
        const std::unique_ptr<TForm1> form = StartWindow(U',');
        form->show();
        // Qt's automatic format detection would take this for rich text and hide the tags. Edit6
        // is the first field a run reads, so the press fails on it at once.
        form->Edit6->setText(QStringLiteral("<b>1</b><img src=x>"));
        ShownBox shown;
        DismissBoxWhenShown(shown);
        QTest::mouseClick(form->Button1, Qt::LeftButton);

        QVERIFY(shown.Found);
        const QString text =
            QStringLiteral("'<b>1</b><img src=x>' is not a valid floating point value.");
        QCOMPARE(shown.Caption, QStringLiteral("Pid"));
        QCOMPARE(shown.Text, text);
        QCOMPARE(shown.LabelText, text);
        QCOMPARE(shown.Icon, QMessageBox::Critical);
        QCOMPARE(shown.Format, Qt::PlainText);
        QCOMPARE(shown.LabelFormat, Qt::PlainText);
        QCOMPARE(shown.Modality, Qt::ApplicationModal);
        QCOMPARE(shown.Buttons, 1);
        // The run stopped in the field reading: only the previous regulator signal is drawn.
        QCOMPARE(form->Chart1->Series(0).Count(), 100);
        QCOMPARE(form->Chart1->Series(1).Count(), 0);
    }

    void quitRequestOnlySetsTheTerminationFlag() {
        const std::unique_ptr<TForm1> form = StartWindow(U',');
        form->show();
        QVERIFY(!Application::Instance().Terminated());
        // The queue takes ownership of a posted event and deletes it after delivery, so it must
        // come from new; a stack event is only possible with sendEvent.
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
        Application::ProcessMessages();
        QVERIFY(Application::Instance().Terminated());
        QVERIFY(form->isVisible());
    }
};

PID_WINDOW_TEST_MAIN(ApplicationTest)
#include "ApplicationTest.moc"
