// SPDX-License-Identifier: MIT
// The explorer's window under the offscreen platform: what the keys and fields change, and that
// its chart is pid-trace's picture of the same texts.
#include "ui/explorer/ExplorerWindow.h"

#include "chart/TChart.h"
#include "chart/TimeChart.h"
#include "explorer/TraceCommand.h"
#include "tests/support/SvgTexts.h"
#include "tests/support/TraceBits.h"
#include "text/NumberText.h"
#include "ui/explorer/ExplorerField.h"
#include "ui/explorer/ExplorerText.h"
#include "ui/explorer/ExportPanel.h"
#include "ui/explorer/FieldsPanel.h"
#include "ui/explorer/FiguresTable.h"
#include "ui/explorer/MapPanel.h"
#include "ui/explorer/MapView.h"
#include "ui/explorer/NoticeLabel.h"
#include "ui/explorer/PinsPanel.h"
#include "ui/explorer/RunChartPanel.h"
#include "ui/explorer/ScenarioPanel.h"
#include "ui/look/ProgramLanguage.h"
#include "ui/look/ProgramLook.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

// Runs pid-trace with the given arguments and loads the picture it draws. The image is read into
// memory before the temporary folder goes at the return. If nothing was drawn the result is a null
// image, which equals no grab of a real widget.
QImage PidTracePicture(const QStringList& arguments, const QString& language = {}) {
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.png");
    QProcess trace;
    // The environment holds just what is set here, in place of the inherited one. LANGUAGE is
    // added on request, so that a caller without it gets the Russian texts whatever the tester's
    // own language.
    QProcessEnvironment environment;
    environment.insert("LC_ALL", "ru_RU.UTF-8");
    if (!language.isEmpty()) {
        environment.insert("LANGUAGE", language);
    }
    trace.setProcessEnvironment(environment);
    trace.start(PID_TRACE_PATH, QStringList(arguments) << "--plot" << path);
    trace.waitForFinished(60000);
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

using FieldTexts = QList<QPair<QString, QString>>;

FieldInput InputNamed(const QString& name) {
    // A name FindInput does not know turns into Kp, so a misspelt name in a test's row would drive
    // the proportional gain instead of stopping the test.
    return FindInput(name.toStdString()).value_or(FieldInput::Kp);
}

// The field of a slider, or of a text that has one.
RegulatorField FieldNamed(const QString& name) {
    // The cast needs a field to have the same number as a RegulatorField and as a FieldInput.
    return static_cast<RegulatorField>(InputNamed(name));
}

// pid-trace's fields for the explorer's start texts with some typed over them: the texts that
// differ from the main window's, which pid-trace starts from.
QStringList TraceFields(const FieldTexts& typed = {}) {
    // The texts are laid over each other in the order the program uses them: the explorer's start
    // texts first, the typed ones on top. What is left equal to the main window's default is not
    // passed on, so typing a default back over a field drops it from the arguments.
    InputTexts texts = ExplorerStartTexts(U',');
    for (const auto& [name, text] : typed) {
        texts[Slot(InputNamed(name))] = text.toStdString();
    }
    const InputTexts window = DefaultInputTexts();
    QStringList fields;
    for (std::size_t slot = 0; slot < kFieldInputCount; ++slot) {
        if (texts[slot] != window[slot]) {
            fields << QString::fromStdString(std::string(InputName(static_cast<FieldInput>(slot))) +
                                             '=' + texts[slot]);
        }
    }
    return fields;
}

// The window at its natural size, whatever the screen of the platform: the chart at the main
// window's size.
std::unique_ptr<ExplorerWindow> ShownWindow() {
    // The window state is cleared before the resize, since a maximised window would not take the
    // size. The caller owns the window, and the tests with settings build theirs with a path
    // instead of calling this.
    auto window = std::make_unique<ExplorerWindow>(U',');
    window->setWindowState(Qt::WindowNoState);
    window->resize(window->sizeHint());
    window->show();
    return window;
}

TraceBuffer Points(const TChart& chart, int series) {
    // The buffer starts as zeros and takes at most kTraceCapacity values. A shorter series
    // therefore compares as if it ended in zeros, and an empty one as zeros throughout; callers
    // that care about the length check Count() themselves.
    TraceBuffer points{};
    for (int j = 0; j < chart.Series(series).Count() && j < kTraceCapacity; ++j) {
        points[static_cast<std::size_t>(j)] = chart.Series(series).YValue(j);
    }
    return points;
}

// Chooses a process as a person does with the keys, on the scenario's page.
void ChooseProcess(ExplorerWindow& window, const QString& name) {
    // The page comes first, because a chooser on a hidden page cannot take the focus. Home gives a
    // known start, and Down is then pressed as often as the item's index, twice for index 2. A
    // name that is not in the list has index -1, so the first process stays chosen.
    window.Pages()->setCurrentWidget(window.Scenario());
    QComboBox* chooser = window.Scenario()->Chooser();
    chooser->setFocus();
    QTest::keyClick(chooser, Qt::Key_Home);
    for (int at = 0; at < chooser->findText(name); ++at) {
        QTest::keyClick(chooser, Qt::Key_Down);
    }
}

// Types a field's whole text over the one it has; the process it chooses.
void TypeText(ExplorerWindow& window, const QString& name, const QString& text) {
    // The process is picked in a combo box and has no line edit to type into, so it is handled
    // before the code for text fields.
    if (name == QStringLiteral("Process")) {
        ChooseProcess(window, text);
        return;
    }
    const FieldInput input = InputNamed(name);
    // The first kWindowInputCount slots have their fields on the fields' page, the later ones on
    // the scenario's. The cast gives both branches of the conditional one common type.
    window.Pages()->setCurrentWidget(Slot(input) < kWindowInputCount
                                         ? static_cast<QWidget*>(window.Fields())
                                         : window.Scenario());
    auto* edit = window.FieldEdit(input);
    edit->setFocus();
    edit->selectAll();
    // Deleting first matters for an empty text: no key follows then, and the selected old text
    // would otherwise stay. The row that clears Kd relies on it.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Puts a text into a field as a paste from the clipboard does.
void Paste(ExplorerField& field, const QString& text) {
    // The whole text arrives in a single edit, which suits texts of thousands of characters and
    // characters no key types, such as NUL. It overwrites the clipboard, so a test that checks the
    // clipboard has to set it after its last Paste.
    QGuiApplication::clipboard()->setText(text);
    field.setFocus();
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
}

// What pid-trace prints for a copied command's arguments, line by line, each cut at its tabs.
QList<QStringList> PidTraceLines(const std::vector<std::string>& arguments) {
    QStringList passed;
    // The first argument is the program's name, which QProcess gets separately, so it is skipped;
    // the list must not be empty. The locale is not set here, since these commands name their
    // separator themselves.
    for (auto argument = arguments.begin() + 1; argument != arguments.end(); ++argument) {
        passed << QString::fromStdString(*argument);
    }
    QProcess trace;
    trace.start(PID_TRACE_PATH, passed);
    trace.waitForFinished(60000);
    QList<QStringList> lines;
    for (const QString& line : QString::fromUtf8(trace.readAllStandardOutput()).split('\n')) {
        // Empty lines are dropped, the one after the last line break among them, so index 0 is the
        // header and index n the n-th line of values.
        if (!line.isEmpty()) {
            lines << line.split('\t');
        }
    }
    return lines;
}

// The bits of a number pid-trace prints in its shortest round-trip form, always with a point
// (QString reads it so whatever the locale, and to the nearest double).
std::uint64_t PrintedBits(const QString& text) {
    // A text that does not read as a number gives the bits of a NaN, which equal those of no
    // finite value, so it fails the comparison. Comparing bits also tells 0.0 from -0.0, which ==
    // would not.
    bool read = false;
    const double value = text.toDouble(&read);
    return read ? Bits(value) : Bits(std::nan(""));
}

// A settings file as a window with two pins keeps it, the first with its regulator signal.
QByteArray KeptSettings(const QString& path) {
    {
        // The block closes and destroys the window before the file is read, so the bytes returned
        // are the finished settings.
        ExplorerWindow window(U',', path);
        window.show();
        // The first pin carries a regulator curve and the second does not, so the file has a pin
        // of each kind. Kp is moved between the two, because a run that is already pinned cannot
        // be pinned again.
        window.PinRegulator()->setChecked(true);
        QTest::mouseClick(window.PinButton(), Qt::LeftButton);
        window.PinRegulator()->setChecked(false);
        window.Slider(RegulatorField::Kp)->setValue(700);
        QTest::mouseClick(window.PinButton(), Qt::LeftButton);
        window.close();
    }
    QFile file(path);
    // A file that cannot be opened gives an empty array, which leaves the caller's pattern nothing
    // to match.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    // An existing file is emptied first. The destructor closes the file at the end, so its bytes
    // are on disk for whoever opens it after the call. QVERIFY marks the running test as failed
    // and returns from this helper.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Closes the message boxes a window shows while it closes, keeping what they said.
QStringList CloseAnsweringBoxes(QWidget& window) {
    QStringList said;
    // A message box keeps close() waiting in an event loop of its own, so the answer has to come
    // from a timer started beforehand. It looks every 10 ms, notes the text and accepts the box;
    // several boxes in a row add one text each. Without a box the list stays empty.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&said] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            said << box->text();
            box->accept();
        }
    });
    answer.start(10);
    window.close();
    return said;
}

QString AccessibleName(QWidget* widget) {
    // Asks as a screen reader does. This name can come from the label beside the widget, where
    // QWidget::accessibleName() returns just what was set on the widget itself.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

// Presses a button that opens a file dialog and lets `answer` fill in the dialog, then accepts
// it; TypeFileName types as a person does into its name field.
void AnswerFileDialog(QPushButton* button, const std::function<void(QFileDialog&)>& answer) {
    // The click does not return while the dialog is open, so the timer must be running before it.
    // Once the dialog is the active modal widget, the timer is stopped, so that it cannot fire
    // again for the same dialog if the answer handles events.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll.stop();
            answer(*dialog);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        }
    });
    poll.start(10);
    QTest::mouseClick(button, Qt::LeftButton);
}

void TypeFileName(QFileDialog& dialog, const QString& name) {
    // The name is that of the line edit inside Qt's own file dialog; a dialog of the platform has
    // no such child, and the check would fail.
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit != nullptr);
    edit->setText(name);
}

// Searches the parent's children at every depth and takes the first button with the accessible
// name; null if there is none.
QPushButton* ButtonNamed(QWidget& parent, const QString& name) {
    for (QPushButton* button : parent.findChildren<QPushButton*>()) {
        if (button->accessibleName() == name) {
            return button;
        }
    }
    return nullptr;
}

} // namespace

// Drives the window with keys and mouse clicks and then compares what it shows with its model or
// with pid-trace run as a separate process. A slot whose name ends in _data supplies rows for the
// slot of the same name, which runs once for each row. In the chart, series 1 is the regulator's
// signal, 2 the error and 3 the shown run's output. Slider positions go from 0 to 1000 whatever
// the range, and a text typed without selecting first is appended to the field's.
class ExplorerWindowTest : public QObject {
    Q_OBJECT

private slots:
    void sliderKeysWriteTheFieldText_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        // Kp starts at -1 in a range from -10 to 0, so a hundredth is 0.1 and the field reads
        // -0,9. Ki's range is ten times as wide, so the same step back takes it from -10 to -11.
        QTest::newRow("right arrow moves Kp one hundredth of its range")
            << "Kp" << int(Qt::Key_Right) << "-0,9";
        QTest::newRow("left arrow moves Ki back") << "Ki" << int(Qt::Key_Left) << "-11";
        // Kd's range goes from -1 to 1, so a tenth of it is 0.2, counted from its start text 0.
        QTest::newRow("page up moves Kd a tenth") << "Kd" << int(Qt::Key_PageUp) << "0,2";
        QTest::newRow("home takes the setpoint to its range's start")
            << "Setpoint" << int(Qt::Key_Home) << "-10";
    }

    void sliderKeysWriteTheFieldText() {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(QString, text);
        const auto window = ShownWindow();
        QSlider* slider = window->Slider(FieldNamed(field));
        // The curve is kept from before the key, so that the test can tell a chart that was
        // redrawn from one that merely agrees with a model that did not move.
        const TraceBuffer before = Points(*window->Chart(), 3);
        slider->setFocus();
        QTest::keyClick(slider, static_cast<Qt::Key>(key));
        QCOMPARE(window->FieldEdit(InputNamed(field))->text(), text);
        // The chart shows the model's run of the new text.
        const auto& shown = window->Model().Shown().Series[3];
        // A run that stops with an error has no output here, so the optional is checked before it
        // is read.
        QVERIFY(shown.has_value());
        QVERIFY(SameBits(Points(*window->Chart(), 3), *shown));
        QVERIFY(!SameBits(Points(*window->Chart(), 3), before));
        // The description is what assistive tools read beside the slider's name, so it has to
        // follow the text in the field.
        QCOMPARE(slider->accessibleDescription(), text);
    }

    void typingMovesTheSliderAndShowsErrorsInline() {
        const auto window = ShownWindow();
        auto* kp = window->FieldEdit(RegulatorField::Kp);
        // The first key replaces the selected text. The minus alone is no number yet, but what
        // counts is the state after the last key: -5 lies half way between -10 and 0, which is
        // position 500.
        kp->selectAll();
        QTest::keyClicks(kp, "-5");
        QCOMPARE(window->Slider(RegulatorField::Kp)->value(), 500);
        QVERIFY(window->FieldError(RegulatorField::Kp)->isHidden());

        // The x joins the text to -5x. The slider keeps its last good position, while the error
        // names the text exactly as typed.
        QTest::keyClicks(kp, "x");
        QCOMPARE(window->FieldError(RegulatorField::Kp)->text(),
                 QString("'-5x' is not a valid floating point value."));
        QVERIFY(window->FieldError(RegulatorField::Kp)->isVisible());
        QCOMPARE(window->Slider(RegulatorField::Kp)->value(), 500);
        // The run stopped where the window's would: only the previous signal is drawn.
        QCOMPARE(window->Chart()->Series(3).Count(), 0);
        QVERIFY(window->RunError()->text().contains("'-5x' is not a valid floating point value."));
    }

    // An error under a field, a range that is no number and a value beyond a slider appear in
    // room kept for them: a click meant for a control still lands on it.
    void errorsAppearWithoutMovingAnything() {
        const auto window = ShownWindow();
        // The widgets are listed once, hidden ones included, so that the same index means the same
        // widget before and after.
        const QList<QWidget*> controls = window->findChildren<QWidget*>();
        const auto places = [&] {
            QList<QRect> rects;
            for (QWidget* control : controls) {
                // Positions are taken relative to the window, so a widget that moves because its
                // parent did is noticed too.
                rects << QRect(control->mapTo(window.get(), QPoint(0, 0)), control->size());
            }
            return rects;
        };
        const QList<QRect> before = places();
        window->FieldEdit(RegulatorField::Ki)->setFocus();
        QTest::keyClicks(window->FieldEdit(RegulatorField::Ki), "x");
        window->FieldEdit(FieldInput::InitialOutput)->setFocus();
        QTest::keyClicks(window->FieldEdit(FieldInput::InitialOutput), "y");
        window->RangeTo(RegulatorField::Kd)->setFocus();
        QTest::keyClicks(window->RangeTo(RegulatorField::Kd), "z");
        // The 0 goes behind the start text 5 and makes 50, which lies beyond the slider's end at
        // 10: this notice is about a range, not about a text that is no number.
        window->FieldEdit(RegulatorField::Setpoint)->setFocus();
        QTest::keyClicks(window->FieldEdit(RegulatorField::Setpoint), "0");
        // A layout is redone on a posted event, so events are handled before measuring; otherwise
        // a shift still to come would go unseen.
        QCoreApplication::processEvents();
        QVERIFY(window->FieldError(RegulatorField::Ki)->isVisible());
        QVERIFY(window->FieldError(FieldInput::InitialOutput)->isVisible());
        QVERIFY(window->RangeNotice(RegulatorField::Kd)->isVisible());
        QVERIFY(window->RangeNotice(RegulatorField::Setpoint)->isVisible());
        const QList<QRect> after = places();
        for (qsizetype at = 0; at < controls.size(); ++at) {
            QVERIFY2(before[at] == after[at],
                     qPrintable(controls[at]->metaObject()->className() + QStringLiteral(" ") +
                                controls[at]->accessibleName() + " moved"));
        }
        // A long message keeps to its line and is given whole as the tooltip.
        const QString longText(500, QLatin1Char('7'));
        // 500 digits alone would be read as a number; the x turns the text into an error long
        // enough to overflow its line.
        Paste(*window->FieldEdit(RegulatorField::Kd), longText + "x");
        QCoreApplication::processEvents();
        QCOMPARE(places(), before);
        QVERIFY(window->FieldError(RegulatorField::Kd)->toolTip().contains("777"));
    }

    void aValueBeyondTheSliderSaysSo_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("beyond");
        // The row gives the slider's position for a text: -25 is held at the near end, 0, and a
        // value above the range at the far end, kSliderSteps.
        QTest::newRow("below the range's start") << "Kp"
                                                 << "-25" << 0 << true;
        QTest::newRow("above its end") << "Ki"
                                       << "3" << kSliderSteps << true;
        // Kd's range from -1 to 1 puts 0.5 at three quarters, position 750.
        QTest::newRow("inside") << "Kd"
                                << "0,5" << 750 << false;
        // The end itself belongs to the range: 10 sits at the last position without a notice.
        QTest::newRow("on its end") << "Setpoint"
                                    << "10" << kSliderSteps << false;
    }

    void aValueBeyondTheSliderSaysSo() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(bool, beyond);
        const auto window = ShownWindow();
        Paste(*window->FieldEdit(FieldNamed(field)), text);
        QCOMPARE(window->Slider(FieldNamed(field))->value(), position);
        NoticeLabel* notice = window->RangeNotice(FieldNamed(field));
        // Both visibility and text are compared, so a notice that is hidden but still holds its
        // old message fails too.
        QCOMPARE(notice->isVisible(), beyond);
        QCOMPARE(notice->text(),
                 beyond ? QString("Значение вне диапазона ползунка; расширьте его.") : QString());
        // Widening the range over the value takes the notice back.
        window->RangeFrom(FieldNamed(field))->setFocus();
        window->RangeFrom(FieldNamed(field))->selectAll();
        QTest::keyClicks(window->RangeFrom(FieldNamed(field)), "-100");
        window->RangeTo(FieldNamed(field))->setFocus();
        window->RangeTo(FieldNamed(field))->selectAll();
        QTest::keyClicks(window->RangeTo(FieldNamed(field)), "100");
        QVERIFY(notice->isHidden());
    }

    // The chooser opens the parameters its process reads, closes the others, and shows the
    // difference equation the table of processes gives it.
    void theProcessChooserOpensItsParametersAndShowsItsEquation_data() {
        QTest::addColumn<QString>("process");
        QTest::addColumn<QStringList>("open");
        // Parameters missing from a row's list are expected to be closed. A new process needs a
        // row here as well as the new count in the test.
        QTest::newRow("sine") << "sine" << QStringList{};
        QTest::newRow("lag1") << "lag1" << QStringList{"Gain", "TimeConstant"};
        QTest::newRow("lag2") << "lag2" << QStringList{"Gain", "Damping", "NaturalFrequency"};
        QTest::newRow("fopdt") << "fopdt" << QStringList{"Gain", "TimeConstant", "DeadTime"};
        QTest::newRow("integrator") << "integrator" << QStringList{"Gain", "TimeConstant"};
    }

    void theProcessChooserOpensItsParametersAndShowsItsEquation() {
        QFETCH(QString, process);
        QFETCH(QStringList, open);
        const auto window = ShownWindow();
        // The count ties the chooser to the rows above, so a process added without a row is
        // noticed.
        QCOMPARE(window->Scenario()->Chooser()->count(), 5);
        ChooseProcess(*window, process);
        QCOMPARE(window->Scenario()->Chooser()->currentText(), process);
        QCOMPARE(window->Model().Text(FieldInput::Process), process.toStdString());
        const ProcessKind kind = *ProcessNamed(process.toStdString());
        // The equation is given as data and a size, and the size is passed on, because such a view
        // need not end in a zero byte.
        QCOMPARE(window->Scenario()->Equation()->text(),
                 QString::fromUtf8(DescriptionOf(kind).Equation.data(),
                                   static_cast<qsizetype>(DescriptionOf(kind).Equation.size())));
        // The loop goes over the five parameters and not just the open ones, so a parameter left
        // open by mistake is found as well.
        for (const char* name :
             {"Gain", "TimeConstant", "Damping", "NaturalFrequency", "DeadTime"}) {
            QCOMPARE(window->FieldEdit(InputNamed(name))->isEnabled(), open.contains(name));
        }
        // The load, the setpoint step and the run's length belong to every process.
        for (const char* name :
             {"Disturbance", "DisturbanceStep", "SetpointStep", "Setpoint2", "Steps"}) {
            QVERIFY(window->FieldEdit(InputNamed(name))->isEnabled());
        }
        QCOMPARE(window->RunError()->text(), QString());
    }

    // The parameters another process reads keep their texts, closed, for when it is chosen
    // again; the run, and the command, go without them, which pid-trace would refuse.
    void anotherProcessKeepsTheParametersItDoesNotReadOutOfItsRun() {
        const auto window = ShownWindow();
        // The parameters are typed while a process that reads them is chosen, since a closed field
        // takes no keys.
        ChooseProcess(*window, "fopdt");
        TypeText(*window, "Gain", "2");
        TypeText(*window, "TimeConstant", "3");
        TypeText(*window, "DeadTime", "0,5");
        ChooseProcess(*window, "lag2");
        QCOMPARE(window->FieldEdit(FieldInput::TimeConstant)->text(), QString("3"));
        QCOMPARE(window->FieldEdit(FieldInput::DeadTime)->text(), QString("0,5"));
        QCOMPARE(window->RunError()->text(), QString());
        QVERIFY(window->Model().Shown().Series[3].has_value());
        const std::string command = ShellCommand(RunTraceArguments(window->Model()));
        // Both processes read Gain, so its text 2 stays in the command, while TimeConstant and
        // DeadTime must be gone from it.
        QVERIFY2(command.find("Process=lag2 Gain=2") != std::string::npos, command.c_str());
        QVERIFY2(command.find("TimeConstant") == std::string::npos, command.c_str());
        QVERIFY2(command.find("DeadTime") == std::string::npos, command.c_str());
        ChooseProcess(*window, "fopdt");
        // Inputs() holds the texts the run reads, so this shows that the dead time takes part in
        // the run again and not just that its field still displays it.
        QCOMPARE(window->Model().Inputs()[Slot(FieldInput::DeadTime)], std::string("0,5"));
    }

    // The process's sliders and the load's write their field's text as the gains' do, and the
    // chart shows the run of that text.
    void processSlidersWriteTheirField_data() {
        QTest::addColumn<QString>("process");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        // End and Home land exactly on the range's ends, so the field shows the end's own text,
        // here 20 and further down 0,1.
        QTest::newRow("end takes the lag's τ to 20 s")
            << "lag1"
            << "TimeConstant" << int(Qt::Key_End) << "20";
        QTest::newRow("page up adds a tenth of its range to ζ")
            << "lag2"
            << "Damping" << int(Qt::Key_PageUp) << "1,2";
        QTest::newRow("home takes ωn to its range's start")
            << "lag2"
            << "NaturalFrequency" << int(Qt::Key_Home) << "0,1";
        // The load can be set with the exercise's own process too, although that process reads
        // none of the other parameters.
        QTest::newRow("right arrow puts a load on the exercise's process")
            << "sine"
            << "Disturbance" << int(Qt::Key_Right) << "0,2";
    }

    void processSlidersWriteTheirField() {
        QFETCH(QString, process);
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(QString, text);
        const auto window = ShownWindow();
        ChooseProcess(*window, process);
        QSlider* slider = window->Slider(InputNamed(field));
        // Choosing the process has brought the scenario's page to the front; a slider that is
        // hidden or closed would not react to the key.
        QVERIFY(slider->isVisible() && slider->isEnabled());
        const TraceBuffer before = Points(*window->Chart(), 3);
        slider->setFocus();
        QTest::keyClick(slider, static_cast<Qt::Key>(key));
        QCOMPARE(window->FieldEdit(InputNamed(field))->text(), text);
        // The field's text is compared with the run's inputs as well, so a text that is shown but
        // not used in the run fails.
        QCOMPARE(QString::fromStdString(window->Model().Inputs()[Slot(InputNamed(field))]), text);
        const auto& shown = window->Model().Shown().Series[3];
        QVERIFY(shown.has_value());
        QVERIFY(SameBits(Points(*window->Chart(), 3), *shown));
        QVERIFY(!SameBits(Points(*window->Chart(), 3), before));
        QCOMPARE(slider->accessibleDescription(), text);
        // The slider's spoken name is made from its field's caption, so a screen reader gives the
        // two the same name.
        QCOMPARE(AccessibleName(slider), Spoken(FieldsPanel::Caption(InputNamed(field))));
    }

    // A parameter the chosen process does not read has its slider and range closed with its
    // field; the load's are open for every process.
    void processSlidersCloseWithTheirParameter() {
        const auto window = ShownWindow();
        // The loop follows kProcesses and asks ReadBy for the expected state, so a new process is
        // covered without a table here. One window serves the whole loop, which also checks that
        // controls closed by one process are opened again by a later one that reads them.
        for (const ProcessDescription& process : kProcesses) {
            ChooseProcess(*window,
                          QString::fromLatin1(process.Name.data(),
                                              static_cast<qsizetype>(process.Name.size())));
            for (const FieldInput field : {FieldInput::TimeConstant, FieldInput::Damping,
                                           FieldInput::NaturalFrequency, FieldInput::Disturbance}) {
                const bool read = ReadBy(process.Kind, field);
                // The process and the field are named in the message, since a failure inside two
                // loops would not show which pair it was.
                const QString row = QString::fromLatin1(process.Name.data()) + ' ' +
                                    QString::fromLatin1(InputName(field).data());
                QVERIFY2(window->Slider(field)->isEnabled() == read, qPrintable(row));
                QVERIFY2(window->RangeFrom(field)->isEnabled() == read, qPrintable(row));
                QVERIFY2(window->RangeTo(field)->isEnabled() == read, qPrintable(row));
                QVERIFY2(window->FieldEdit(field)->isEnabled() == read, qPrintable(row));
            }
        }
    }

    // A process slider's range is edited as a gain's: the slider moves to the field's value in
    // it, a value beyond it is said, a range that is no number holds the slider.
    void aProcessSlidersRangeIsEditedAsAGains() {
        const auto window = ShownWindow();
        ChooseProcess(*window, "lag1");
        QLineEdit* to = window->RangeTo(FieldInput::TimeConstant);
        // The start range is checked first, because the positions below are computed from its
        // lower end, 0.1.
        QCOMPARE(window->RangeFrom(FieldInput::TimeConstant)->text(), QString("0,1"));
        QCOMPARE(to->text(), QString("20"));
        to->setFocus();
        to->selectAll();
        QTest::keyClicks(to, "1,9");
        // τ = 1 in 0,1 … 1,9: half way.
        QCOMPARE(window->Slider(FieldInput::TimeConstant)->value(), 500);
        TypeText(*window, "TimeConstant", "3");
        // The value 3 lies above the new end 1.9, so the slider stands at its last position and
        // the notice appears.
        QCOMPARE(window->Slider(FieldInput::TimeConstant)->value(), 1000);
        QCOMPARE(window->RangeNotice(FieldInput::TimeConstant)->text(),
                 QString("Значение вне диапазона ползунка; расширьте его."));
        to->setFocus();
        // The x makes the range's end 1,9x. With no number for its end the range cannot place the
        // slider, so the slider is closed while the message quotes the text.
        QTest::keyClicks(to, "x");
        QCOMPARE(window->RangeNotice(FieldInput::TimeConstant)->text(),
                 QString("'1,9x' is not a valid floating point value."));
        QVERIFY(!window->Slider(FieldInput::TimeConstant)->isEnabled());
    }

    // The noise's texts reach the copied command, and the shown run is pid-trace's run of it:
    // its output bit for bit, the noise column among its lines.
    void theNoiseReachesTheCommandAndTheRunIsPidTraces() {
        const auto window = ShownWindow();
        // Both texts are typed before the arguments are taken, so the command is that of the
        // finished scenario.
        TypeText(*window, "Noise", "0,3");
        TypeText(*window, "NoiseSeed", "5");
        QCOMPARE(window->FieldError(FieldInput::Noise)->text(), QString());
        const std::vector<std::string> arguments = RunTraceArguments(window->Model());
        // The separator is part of the command, so its decimal commas are read alike in another
        // locale. Fields whose texts are the main window's defaults are left out, which is why the
        // error limits do not appear.
        QCOMPARE(QString::fromStdString(ShellCommand(arguments)),
                 QString("pid-trace --separator , --runs 1 Kp=-1 Ki=-10 Kd=0 Setpoint=5 "
                         "OutputBound=100 InitialOutput=0 Noise=0,3 NoiseSeed=5"));
        const QList<QStringList> lines = PidTraceLines(arguments);
        // One header line and one line for each of the run's steps.
        QCOMPARE(lines.size(), kTraceCapacity + 1);
        QCOMPARE(lines[0].last(), QString("noise"));
        // The column is looked up by its heading, so columns may be added before it without a
        // change here.
        const int output = static_cast<int>(lines[0].indexOf("output"));
        const TraceBuffer shown = Points(*window->Chart(), 3);
        bool noisy = false;
        for (int step = 0; step < kTraceCapacity; ++step) {
            QCOMPARE(PrintedBits(lines[step + 1][output]),
                     Bits(shown[static_cast<std::size_t>(step)]));
            noisy = noisy || PrintedBits(lines[step + 1].last()) != Bits(0.0);
        }
        // A noise column of zeros would pass the comparison above just as well, so at least one
        // value has to differ from 0.0.
        QVERIFY(noisy);
        // Another seed is another run.
        TypeText(*window, "NoiseSeed", "6");
        QVERIFY(!SameBits(Points(*window->Chart(), 3), shown));
    }

    // A map of the load's peak over the load's size and Kp holds, point by point, the load_peak
    // pid-trace --sweep prints for the map's command: NA, the map's missing value, without a load.
    void aMapOfTheLoadsPeakIsPidTracesSweep() {
        const auto window = ShownWindow();
        MapPanel* map = window->MapControls();
        // The entry is found by the field's number stored with it, not by its caption, so the
        // choice does not depend on the language or the order of the list.
        map->Field(0)->setCurrentIndex(map->Field(0)->findData(int(FieldInput::Disturbance)));
        map->Field(1)->setCurrentIndex(map->Field(1)->findData(int(FieldInput::Kp)));
        // Three loads from 0 to 4 (0, 2 and 4) by four values of Kp give 12 points.
        for (const auto& [side, from, to, count] :
             {std::tuple{0, "0", "4", 3}, std::tuple{1, "-2", "0", 4}}) {
            map->From(side)->setText(from);
            map->To(side)->setText(to);
            map->Count(side)->setValue(count);
        }
        const auto metrics = MapPanel::Metrics();
        // The position in Metrics() serves as the index in the box, so the two must keep one
        // order.
        map->MetricBox()->setCurrentIndex(static_cast<int>(
            std::find(metrics.begin(), metrics.end(), TuneMetric::LoadPeak) - metrics.begin()));
        QTest::mouseClick(window->MapButton(), Qt::LeftButton);
        // The map is computed while the event loop goes on, so the test waits for it, up to a
        // minute.
        QTRY_VERIFY_WITH_TIMEOUT(window->Map()->HasMap(), 60000);
        std::vector<std::string> arguments = MapTraceArguments(window->Model(), true);
        arguments.push_back("--summary");
        const QList<QStringList> lines = PidTraceLines(arguments);
        // 12 points and the header.
        QCOMPARE(lines.size(), 13);
        const int column = static_cast<int>(lines[0].indexOf("load_peak"));
        // A heading that is missing would give -1, and the values below would be read from no
        // column.
        QVERIFY(column > 0);
        const std::vector<double>& values = window->Model().Map()->Values();
        QCOMPARE(values.size(), std::size_t{12});
        for (std::size_t point = 0; point < values.size(); ++point) {
            const QString printed = lines[static_cast<int>(point) + 1][column];
            // The map keeps a missing value as minus infinity where pid-trace prints NA, so NA is
            // translated before the bits are compared.
            QCOMPARE(Bits(values[point]), printed == "NA" ? Bits(-INFINITY) : PrintedBits(printed));
            // Kp changes fastest along the points, so the first four share the load 0 and have no
            // peak; from the fifth on, with the loads 2 and 4, each must have one.
            QCOMPARE(printed == "NA", point < 4);
        }
    }

    // A text that is no number is said beside its field; a number the process cannot take is
    // the run's error, pid-trace's message.
    void scenarioErrorsAreSaidBesideTheFieldOrAsTheRunsError_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("besideTheField");
        QTest::addColumn<QString>("runError");
        // A text that cannot be read appears in both places: beside its field, and in the run's
        // error, which names the field.
        QTest::newRow("no number") << "TimeConstant"
                                   << "x" << true << "TimeConstant";
        // 0 reads well as a number, so nothing stands beside the field; the process itself refuses
        // it when the run starts.
        QTest::newRow("a time constant of 0")
            << "TimeConstant"
            << "0" << false << "TimeConstant must be greater than 0, not '0'";
        // 0.25 s would be two and a half steps of 0.1 s, and the message offers the whole steps on
        // both sides, 0.2 and 0.3.
        QTest::newRow("a dead time between steps")
            << "DeadTime"
            << "0,25" << false
            << "DeadTime '0,25' is not a whole number of steps of 0,1 s: take 0,2 or 0,3";
        QTest::newRow("a step that is no whole number")
            << "DisturbanceStep"
            << "2,5" << false << "DisturbanceStep takes a whole number";
    }

    void scenarioErrorsAreSaidBesideTheFieldOrAsTheRunsError() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, besideTheField);
        QFETCH(QString, runError);
        const auto window = ShownWindow();
        // This process reads TimeConstant and DeadTime both, so the fields the rows type into are
        // open.
        ChooseProcess(*window, "fopdt");
        TypeText(*window, field, text);
        NoticeLabel* beside = window->FieldError(InputNamed(field));
        QCOMPARE(beside->isVisible(), besideTheField);
        QCOMPARE(beside->text().isEmpty(), !besideTheField);
        // Message() is asked rather than the label's text, which may be shortened to fit its line.
        QVERIFY2(window->RunError()->Message().contains(runError),
                 qPrintable(window->RunError()->Message()));
        // Whichever place the error is told in, no output is left from the run before.
        QVERIFY(!window->Model().Shown().Series[3].has_value());
    }

    // On a laptop's screen every control lies inside the window, none over another.
    void everythingFitsASmallScreen_data() {
        QTest::addColumn<QSize>("size");
        // The 20 pixels missing from the screen's height are left for the title bar.
        QTest::newRow("1280 x 720 with a title bar") << QSize(1280, 700);
        QTest::newRow("1366 x 768 with a title bar") << QSize(1366, 748);
    }

    void everythingFitsASmallScreen() {
        QFETCH(QSize, size);
        const auto window = ShownWindow();
        window->resize(size);
        QCoreApplication::processEvents();
        // Qt would not shrink the window below the minimum its layout asks for, so equal sizes
        // already show that the content gives way.
        QCOMPARE(window->size(), size);
        QVERIFY(window->minimumSizeHint().width() <= size.width());
        QVERIFY(window->minimumSizeHint().height() <= size.height());
        QList<QWidget*> shown;
        for (QWidget* control : window->findChildren<QWidget*>()) {
            // Kept are the visible widgets that can take the focus. A child its parent names as
            // focus proxy is left out, since the two act as one control; the cast makes sure that
            // there is a parent widget to ask.
            if (control->isVisible() && control->focusPolicy() != Qt::NoFocus &&
                qobject_cast<QWidget*>(control->parent()) != nullptr &&
                control->parentWidget()->focusProxy() != control) {
                shown << control;
            }
        }
        // Guards the loop below: a filter that let nothing through would pass it without checking
        // anything.
        QVERIFY(shown.size() > 30);
        for (QWidget* control : shown) {
            const QRect place(control->mapTo(window.get(), QPoint(0, 0)), control->size());
            QVERIFY2(window->rect().contains(place),
                     qPrintable(control->accessibleName() + " lies outside the window"));
        }
        // Fitting alone could be had by squeezing the chart and the map to nothing, so both keep a
        // least size.
        QVERIFY(window->Chart()->width() >= 400 && window->Chart()->height() >= 260);
        QVERIFY(window->Map()->width() >= 240 && window->Map()->height() >= 120);
    }

    // Hovering over the chart tells the step under the pointer, its time in the figures' seconds
    // and the shown run's values there.
    void hoverTellsTheStepItsTimeAndTheValues() {
        const auto window = ShownWindow();
        TChart* chart = window->Chart();
        // The plot's rectangle and the axis maps use the chart's own units, before magnification;
        // Growth() turns them into the widget's pixels, in which the mouse moves.
        const QRect plot = chart->PlotRect();
        // Entry 15 of the traces: step 16, whose output lies at t = 1,6 s.
        const int x = static_cast<int>(std::lround(
            static_cast<double>(chart->BottomAxisMap().ToPixel(1.6)) * chart->Growth()));
        const QPoint at(x, static_cast<int>((plot.center().y()) * chart->Growth()));
        QTest::mouseMove(chart, at);
        const ShownRun& run = window->Model().Shown();
        // Entry 15 is read from the run itself and formatted with a decimal comma, so the hover
        // text is compared with the model and not with numbers written down here.
        const auto text = [](const std::optional<Curve>& series) {
            return QString::fromStdString(FormatNumber((*series)[15], U','));
        };
        QCOMPARE(chart->toolTip(),
                 QString("Шаг 16, t = 1,6 с: выход %1, сигнал ПИД %2, ошибка %3")
                     .arg(text(run.Series[3]), text(run.Series[1]), text(run.Series[2])));
        // Off the plot nothing is told.
        QTest::mouseMove(chart, QPoint(2, 2));
        QCOMPARE(chart->toolTip(), RunChartPanel::ZoomHint());
    }

    // Texts with measurement noise (here from the settings file) show the output the regulator
    // measured on the chart, as pid-trace draws it, and in the hover text.
    void noiseShowsTheMeasuredOutput() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pid-explorer.ini");
        {
            // A first window writes a complete settings file, so that the two texts changed below
            // are the sole difference from one the program made.
            ExplorerWindow window(U',', path);
            window.show();
            window.close();
        }
        {
            // The settings object ends with its block, which writes its changes to the file before
            // the next window reads it.
            QSettings settings(path, QSettings::IniFormat);
            settings.setValue("texts/Noise", "0,5");
            settings.setValue("texts/NoiseSeed", "9");
        }
        ExplorerWindow window(U',', path);
        window.show();
        QCoreApplication::processEvents();
        // An empty status means the edited file was accepted; with a damaged one the window would
        // start from its defaults, without noise.
        QCOMPARE(window.Status()->text(), QString());
        const ShownRun& run = window.Model().Shown();
        QVERIFY(run.Samples.Noisy);
        TChart* chart = window.Chart();
        QVERIFY(chart->Series(static_cast<int>(TimeSeries::Measured)).ShowInLegend());
        // The picture is taken before the mouse moves over the chart, and pid-trace is asked for
        // the very same size, since text and lines fall on other pixels at another one.
        const QImage shown = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString size = QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height());
        QVERIFY(shown == PidTracePicture(QStringList{"--plot-size", size}
                                         << TraceFields({{"Noise", "0,5"}, {"NoiseSeed", "9"}})));

        const auto pixel = [chart](double value) {
            return static_cast<int>(std::lround(value * chart->Growth()));
        };
        QTest::mouseMove(chart,
                         QPoint(pixel(static_cast<double>(chart->BottomAxisMap().ToPixel(1.6))),
                                pixel(chart->PlotRect().center().y())));
        const QString measured =
            QString::fromStdString(FormatNumber(run.Samples.Measured[15], U','));
        // The measured value comes last in the hover text, so just the ending is compared; the
        // parts before it have a test of their own.
        QVERIFY2(chart->toolTip().endsWith(QString(", измерено %1").arg(measured)),
                 qPrintable(chart->toolTip()));
    }

    void pinsAddCurvesThatSliderMovesKeep() {
        const auto window = ShownWindow();
        // With this box ticked a pin brings two curves, its output and its regulator signal, which
        // is why the chart gains two series.
        window->PinRegulator()->setChecked(true);
        QTest::mouseClick(window->PinButton(), Qt::LeftButton);
        QCOMPARE(window->Chart()->SeriesCount(), kTimeChartSeries + 2);
        // The pin's title lists the texts of its run, so the curve can be told from the shown one
        // after the fields have changed.
        QCOMPARE(window->Chart()->Series(kTimeChartSeries).Title(),
                 QString("Kp=-1 Ki=-10 Kd=0 Setpoint=5 InitialOutput=0 OutputBound=100 "
                         "ErrorMax=1,2 ErrorMin=-1,2"));
        QCOMPARE(window->PinList()->count(), 1);
        // The pin's output is the first series after the chart's own. It is kept here to compare
        // with after the slider has moved.
        const TraceBuffer pinned = Points(*window->Chart(), kTimeChartSeries);

        window->Slider(RegulatorField::Kp)->setValue(800);
        QCOMPARE(window->Chart()->SeriesCount(), kTimeChartSeries + 2);
        QVERIFY(SameBits(Points(*window->Chart(), kTimeChartSeries), pinned));
        // The shown run must have changed, or the unchanged pin above would prove nothing.
        QVERIFY(!SameBits(Points(*window->Chart(), 3), pinned));

        // The button removes the pin selected in the list, so a row is chosen first. Both of the
        // pin's curves go with it.
        window->PinList()->setCurrentRow(0);
        QTest::mouseClick(window->UnpinButton(), Qt::LeftButton);
        QCOMPARE(window->Chart()->SeriesCount(), kTimeChartSeries);
        QCOMPARE(window->PinList()->count(), 0);
    }

    // A pin's figures stand beside the shown run's, its run comes back with its texts, the same
    // run is pinned once, a zoom outlasts the pins' changes, and «хуже» can compare with a pin.
    void pinsAreComparedRestoredPinnedOnceAndKeepTheZoom() {
        const auto window = ShownWindow();
        TChart* chart = window->Chart();
        // The zoom is set before the pin, so that a chart which scales itself anew when a series
        // is added would be noticed.
        chart->ShowRanges({10, 50}, {-5, 5});
        QTest::mouseClick(window->PinButton(), Qt::LeftButton);
        // The chart is asked for again after the pin, so the checks hold whether or not the panel
        // has built another one.
        chart = window->Chart();
        QCOMPARE(chart->toolTip(), RunChartPanel::ZoomHint());
        QVERIFY(!chart->AutomaticScaling());
        QCOMPARE(chart->BottomAxisRange(), (AxisRange{10, 50}));
        QCOMPARE(chart->LeftAxisRange(), (AxisRange{-5, 5}));
        // The shown run is the one just pinned, and the button stays closed until the fields make
        // it a different run.
        QVERIFY(!window->PinButton()->isEnabled());
        const TraceBuffer pinned = Points(*chart, kTimeChartSeries);

        QTableWidget* table = window->Characteristics();
        // Column 0 holds the captions, 1 the shown run's figures, 2 the verdict against the run
        // compared with, and 3 the figures of the first pin.
        QCOMPARE(table->columnCount(), 4);
        QCOMPARE(table->horizontalHeaderItem(3)->text(), QString("№1"));
        const int iae = static_cast<int>(Characteristic::Iae);
        const QString pinnedIae = table->item(iae, 1)->text();
        QCOMPARE(table->item(iae, 3)->text(), pinnedIae);

        // Position 700 makes Kp -3. The shown run's column follows it, the pin's keeps the figures
        // it was pinned with.
        window->Slider(RegulatorField::Kp)->setValue(700);
        QVERIFY(window->PinButton()->isEnabled());
        QCOMPARE(table->item(iae, 3)->text(), pinnedIae);
        QVERIFY(table->item(iae, 1)->text() != pinnedIae);
        QComboBox* baseline = window->Figures()->BaselineBox();
        QCOMPARE(baseline->count(), 2);
        // Entry 0 is the comparison without a pin, entry 1 the pin. The model keeps the pin's Id,
        // not its place in the list.
        baseline->setCurrentIndex(1);
        QCOMPARE(window->Model().Baseline(), window->Model().Pins()[0].Id);

        window->PinList()->setCurrentRow(0);
        QTest::mouseClick(window->Pins()->RestoreButton(), Qt::LeftButton);
        // The pinned Kp of -1 stands at nine tenths of the range from -10 to 0, so the slider
        // returns to 900 along with the text.
        QCOMPARE(window->FieldEdit(RegulatorField::Kp)->text(), QString("-1"));
        QCOMPARE(window->Slider(RegulatorField::Kp)->value(), 900);
        QVERIFY(SameBits(Points(*window->Chart(), 3), pinned));
        QVERIFY(!window->PinButton()->isEnabled());
        QCOMPARE(table->item(iae, 1)->text(), pinnedIae);
        // The shown run is now the same as the pin it is compared with, so there is nothing better
        // or worse to say and the verdict is empty.
        QCOMPARE(table->item(iae, 2)->text(), QString());
    }

    void characteristicsAreReadableText() {
        const auto window = ShownWindow();
        QTableWidget* table = window->Characteristics();
        // The first row counts the completed steps, 100 for a run of the start texts.
        QCOMPARE(table->item(0, 1)->text(), QString("100"));
        // A figure the run does not have is shown as a dash, so it cannot be taken for 0.
        QCOMPARE(table->item(static_cast<int>(Characteristic::SettlingTime), 1)->text(),
                 QString("—"));
        window->FieldEdit(RegulatorField::Setpoint)->setFocus();
        // The key makes the setpoint 50 out of 5; with the larger error the IAE is worse than
        // before, and the verdict says so in a word rather than by colour alone.
        QTest::keyClicks(window->FieldEdit(RegulatorField::Setpoint), "0");
        QCOMPARE(table->item(static_cast<int>(Characteristic::Iae), 2)->text(), QString("хуже"));
        QVERIFY(window->Chart()->accessibleDescription().contains("IAE"));
    }

    void everyControlIsNamedByItsLabel_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name");
        // The names are the captions without their colons or shortcuts where the label has them
        // so; the two error limits keep their colon.
        QTest::newRow("Kp") << "Kp"
                            << "К пропорц.";
        QTest::newRow("Ki") << "Ki"
                            << "К интегр.";
        QTest::newRow("Kd") << "Kd"
                            << "К диферен.";
        QTest::newRow("Setpoint") << "Setpoint"
                                  << "Входное воздействие";
        QTest::newRow("InitialOutput") << "InitialOutput"
                                       << "Выход начальный";
        QTest::newRow("OutputBound") << "OutputBound"
                                     << "Ограничение выхода";
        QTest::newRow("ErrorMax") << "ErrorMax"
                                  << "Error_max:";
        QTest::newRow("ErrorMin") << "ErrorMin"
                                  << "Error_min:";
    }

    void everyControlIsNamedByItsLabel() {
        QFETCH(QString, field);
        QFETCH(QString, name);
        const auto window = ShownWindow();
        QCOMPARE(AccessibleName(window->FieldEdit(InputNamed(field))), name);
        // Fields without a slider have no range either, so the checks in the block below are left
        // out for them, and FieldNamed is not asked for a slider that does not exist.
        const bool hasSlider = HasSlider(InputNamed(field));
        if (QSlider* slider = hasSlider ? window->Slider(FieldNamed(field)) : nullptr) {
            QCOMPARE(AccessibleName(slider), name);
            // The range's two edits have no caption of their own; the words for from and to are
            // added to the field's name, so a listener can tell them from the field.
            QCOMPARE(AccessibleName(window->RangeFrom(FieldNamed(field))), name + " от");
            QCOMPARE(AccessibleName(window->RangeTo(FieldNamed(field))), name + " до");
        }
    }

    void tabOrderFollowsTheScreen() {
        const auto window = ShownWindow();
        // Reading order: the left column top to bottom, then the middle one, then the right one;
        // within a column, rows top to bottom and a row left to right.
        // The first control is the left column's page tabs.
        QList<QWidget*> order;
        // A widget with a focus proxy hands the focus on and is no stop of its own.
        QWidget* first = window->Pages()->tabBar();
        QWidget* widget = first;
        // The focus chain is a ring, so the walk ends when it is back at its start. Widgets that
        // are hidden, or that Tab passes by, are left out.
        do {
            if (widget->isVisible() && widget->focusPolicy() & Qt::TabFocus &&
                widget->focusProxy() == nullptr) {
                order << widget;
            }
            widget = widget->nextInFocusChain();
        } while (widget != first);
        // A short list would mean that the walk or the filter went wrong, and the order of a few
        // widgets would say little.
        QVERIFY(order.size() > 30);
        // The columns end at the field panel's right edge and start at the figures' panel.
        const auto leftOf = [&](QWidget* w) { return w->mapTo(window.get(), QPoint(0, 0)).x(); };
        QWidget* fields = window->FieldEdit(RegulatorField::Kp)->parentWidget();
        const int middle = leftOf(fields) + fields->width();
        const int right = leftOf(window->Characteristics()->parentWidget());
        // A widget belongs to a column by its left edge alone: left of the middle column's start
        // is 0, left of the figures' panel is 1, the rest is 2.
        const auto column = [&](QWidget* w) {
            return leftOf(w) < middle ? 0 : leftOf(w) < right ? 1 : 2;
        };
        // Starts at 1, since each widget is compared with the one before it.
        for (qsizetype at = 1; at < order.size(); ++at) {
            const QRect before(order[at - 1]->mapTo(window.get(), QPoint(0, 0)),
                               order[at - 1]->size());
            const QRect here(order[at]->mapTo(window.get(), QPoint(0, 0)), order[at]->size());
            const int was = column(order[at - 1]), is = column(order[at]);
            // Widgets whose heights overlap stand in one row.
            const bool sameRow = here.top() <= before.bottom() && before.top() <= here.bottom();
            // Moving to a later column is enough on its own. Within a column the next widget
            // stands further right in the same row, or wholly below the last one; a step back to
            // an earlier column fails.
            const bool onward = is > was || (is == was && (sameRow ? here.left() > before.left()
                                                                   : here.top() > before.bottom()));
            QVERIFY2(onward, qPrintable(QStringLiteral("%1 follows %2")
                                            .arg(order[at]->accessibleName(),
                                                 order[at - 1]->accessibleName())));
        }
    }

    // Tab and Shift+Tab, pressed on whatever has the focus, visit every control of the focus
    // chain once and come back: no control keeps the key (a table moving between its cells
    // would), and the map is among them.
    void tabAndShiftTabCycleThroughEveryControl_data() {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Tab goes forward") << int(Qt::NoModifier);
        QTest::newRow("Shift+Tab goes back") << int(Qt::ShiftModifier);
    }

    void tabAndShiftTabCycleThroughEveryControl() {
        QFETCH(int, modifiers);
        const auto window = ShownWindow();
        // Keyboard focus belongs to the active window, so without this focusWidget() could be null
        // when the first key is sent.
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QWidget* start = window->FieldEdit(RegulatorField::Kp);
        start->setFocus(Qt::TabFocusReason);
        QList<QWidget*> chain;
        QWidget* widget = start;
        do {
            // A spin box's line edit hands its focus to the spin box.
            if (widget->isVisible() && widget->isEnabled() && widget->focusProxy() == nullptr &&
                widget->focusPolicy() & Qt::TabFocus) {
                chain << widget;
            }
            widget = widget->nextInFocusChain();
        } while (widget != start);
        // The table and the map are the likeliest to use Tab for themselves, so the test insists
        // that they are among the stops.
        QVERIFY(chain.contains(window->Characteristics()));
        QVERIFY(chain.contains(window->Map()));
        if (modifiers == Qt::ShiftModifier) {
            // The start stays in front and the rest is turned round: Kp, A, B, C becomes Kp, C, B,
            // A, the order in which Shift+Tab meets them.
            std::reverse(chain.begin() + 1, chain.end());
        }
        QList<QWidget*> visited{start};
        // As many presses as there are stops lead from the start round to the start again.
        for (qsizetype press = 1; press <= chain.size(); ++press) {
            // The key goes to whatever has the focus at that moment, so a control that keeps Tab
            // for itself turns up twice in the list.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                            static_cast<Qt::KeyboardModifiers>(modifiers));
            visited << QApplication::focusWidget();
        }
        // The lists are compared as text, so a failure shows class and name of the widgets where
        // they part instead of two addresses.
        const auto names = [](const QList<QWidget*>& widgets) {
            QStringList list;
            for (QWidget* w : widgets) {
                list << w->metaObject()->className() + QStringLiteral(" ") + w->accessibleName();
            }
            return list.join(", ");
        };
        QCOMPARE(names(visited), names(chain << start));
    }

    // A slider reads the gain over its range, as its field holds it, not its position.
    void aSliderReadsItsGain_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("gain");
        QTest::newRow("Kp typed inside the range") << "Kp"
                                                   << "2,5" << 2.5;
        // 7 lies beyond the range's end at 0, where the handle stops. The value read out is still
        // the field's 7, not the end the handle rests on.
        QTest::newRow("Ki typed beyond the range's end") << "Ki"
                                                         << "7" << 7.0;
        // -3.25 in the range from -10 to 10 falls between two of the slider's positions (337.5),
        // so reading it exactly shows that the value comes from the field.
        QTest::newRow("setpoint below zero") << "Setpoint"
                                             << "-3,25" << -3.25;
    }

    void aSliderReadsItsGain() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(double, gain);
        const auto window = ShownWindow();
        ExplorerField* edit = window->FieldEdit(FieldNamed(field));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QAccessibleInterface* slider =
            QAccessible::queryAccessibleInterface(window->Slider(FieldNamed(field)));
        // Both pointers are checked, since a widget can have an accessible interface without
        // offering a value through it.
        QVERIFY(slider != nullptr && slider->valueInterface() != nullptr);
        const SliderRange& range = window->Model().Range(FieldNamed(field));
        QCOMPARE(slider->valueInterface()->currentValue().toDouble(), gain);
        QCOMPARE(slider->valueInterface()->minimumValue().toDouble(), range.From);
        QCOMPARE(slider->valueInterface()->maximumValue().toDouble(), range.To);
        // A value set through it moves the slider and writes the field.
        slider->valueInterface()->setCurrentValue(range.From);
        QCOMPARE(window->Slider(FieldNamed(field))->value(), 0);
        QCOMPARE(edit->text(), QString::fromUtf8(range.FromText.c_str()));
    }

    // Each combo box is named by its label, its current item being its value; a hidden notice
    // says nothing, a shown one its message; the figures' columns all have a header.
    void screenReadersHearLabelsNotItems() {
        const auto window = ShownWindow();
        MapPanel* map = window->MapControls();
        const QList<QPair<QComboBox*, QString>> boxes{{map->Field(0), "По горизонтали:"},
                                                      {map->Field(1), "По вертикали:"}};
        for (const auto& [box, label] : boxes) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
            // Name and value are compared apart: a box without a label of its own would offer its
            // current item as the name and leave the listener without knowing what is being
            // chosen.
            QCOMPARE(accessible->text(QAccessible::Name), label);
            QCOMPARE(accessible->text(QAccessible::Value), box->currentText());
        }
        NoticeLabel* error = window->FieldError(RegulatorField::Kd);
        // The interface is fetched while the notice is hidden and asked again once it shows, so
        // both answers must follow the widget's present state.
        QAccessibleInterface* notice = QAccessible::queryAccessibleInterface(error);
        QCOMPARE(notice->text(QAccessible::Name), QString());
        QVERIFY(notice->state().invisible);
        window->FieldEdit(RegulatorField::Kd)->setFocus();
        // The x goes behind Kd's start text 0 and makes a text that is no number.
        QTest::keyClicks(window->FieldEdit(RegulatorField::Kd), "x");
        QCOMPARE(notice->text(QAccessible::Name), error->text());
        QVERIFY(!notice->state().invisible);
        QTableWidget* table = window->Characteristics();
        for (int column = 0; column < table->columnCount(); ++column) {
            QVERIFY(!table->horizontalHeaderItem(column)->text().isEmpty());
        }
    }

    // The keyboard's cursor on the map: each key's cell is the map's new accessible name.
    void mapKeysMoveTheCursorAndNameItsCell_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("cell");
        // The modifier is put into the key's number with a bitwise or, so that one list of
        // integers can hold plain and combined keys.
        const int ctrl = int(Qt::ControlModifier);
        // With 11 by 21 points, Kp goes from -10 to 0 in steps of 1 and Ki from -100 to 0 in steps
        // of 5; the first cell is the lowest of both. One press to the right gives Kp=-9.
        QTest::newRow("right arrow from the first cell")
            << QList<int>{Qt::Key_Right} << "Kp=-9 Ki=-100";
        // A tenth of the 21 rows is two rows, so Ki rises by 10 to -90.
        QTest::newRow("page up moves a tenth of the rows")
            << QList<int>{Qt::Key_PageUp} << "Kp=-10 Ki=-90";
        QTest::newRow("end goes to the last column, home back")
            << QList<int>{Qt::Key_Up, Qt::Key_End} << "Kp=0 Ki=-95";
        QTest::newRow("home keeps the row")
            << QList<int>{Qt::Key_End, Qt::Key_Up, Qt::Key_Home} << "Kp=-10 Ki=-95";
        QTest::newRow("ctrl+end goes to the last cell")
            << QList<int>{ctrl | Qt::Key_End} << "Kp=0 Ki=0";
        QTest::newRow("ctrl+home back to the first")
            << QList<int>{ctrl | Qt::Key_End, ctrl | Qt::Key_Home} << "Kp=-10 Ki=-100";
        // From the second row a page would lead below the map, so the cursor stops at the lowest
        // row instead of leaving it or wrapping round.
        QTest::newRow("page down stops at the lowest row")
            << QList<int>{Qt::Key_Up, Qt::Key_PageDown} << "Kp=-10 Ki=-100";
    }

    void mapKeysMoveTheCursorAndNameItsCell() {
        QFETCH(QList<int>, keys);
        QFETCH(QString, cell);
        const auto window = ShownWindow();
        // The counts are set before the map is made, since the steps expected in the rows follow
        // from them.
        window->MapCount(0)->setValue(11);
        window->MapCount(1)->setValue(21);
        QTest::mouseClick(window->MapButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(window->Map()->HasMap(), 60000);
        QVERIFY(!window->MapStatus()->text().contains("Наведите"));
        window->Map()->setFocus();
        for (const int key : keys) {
            // Takes the joined number apart again: the bits of the modifier mask are the
            // modifiers, the rest is the key.
            QTest::keyClick(window->Map(), static_cast<Qt::Key>(key & ~Qt::KeyboardModifierMask),
                            static_cast<Qt::KeyboardModifiers>(key & Qt::KeyboardModifierMask));
        }
        const QString name = AccessibleName(window->Map());
        // Just the beginning is compared, up to the metric's name; the value after it depends on
        // the run.
        QVERIFY2(name.startsWith("Карта показателя: " + cell + ": iae "), qPrintable(name));
    }

    // Tune says what pid-trace --tune says: the point, a value at its range's edge, the probes
    // one percent to each side, and that no run has the metric, which leaves the fields alone.
    void tuneReportsTheEdgesAndTheProbes_data() {
        QTest::addColumn<int>("metric");
        QTest::addColumn<QStringList>("said");
        // The box is 5 wide in Kp and 2 in Ki, so one percent is 0.05 and 0.02. Around the point
        // Kp=0, Ki=2 that gives the probes -0.05, 1.98 and 2.02; those beyond the box's edge are
        // tried as well.
        QTest::newRow("iae at two edges of its box")
            << int(TuneMetric::Iae)
            << QStringList{"Подобрано: Kp=0 Ki=2; iae ",
                           "Kp у нижней границы диапазона: расширьте его.",
                           "iae при Kp −1 % диапазона (-0,05): ",
                           "Ki у верхней границы диапазона: расширьте его.",
                           "iae при Ki −1 % (1,98): ",
                           ", при +1 % (2,02): "};
        // The 20 points tried are the 5 by 4 of the grid. None is counted as stopped by an error,
        // so the runs were completed and merely lack the metric.
        QTest::newRow("settling time, which no run of the box has")
            << int(TuneMetric::SettlingTime)
            << QStringList{"settling_time считает целые шаги по 0,1 с",
                           "Ни у одного запуска в пределах карты нет показателя settling_time "
                           "(испытано точек: 20, из них остановлено ошибкой: 0): подбирать "
                           "нечего."};
    }

    void tuneReportsTheEdgesAndTheProbes() {
        QFETCH(int, metric);
        QFETCH(QStringList, said);
        const auto window = ShownWindow();
        MapPanel* map = window->MapControls();
        // The box is set through the map's own range and count fields, since the tune searches the
        // box the map covers.
        for (const auto& [side, from, to, count] :
             {std::tuple{0, "0", "5", 5}, std::tuple{1, "0", "2", 4}}) {
            map->From(side)->setText(from);
            map->To(side)->setText(to);
            map->Count(side)->setValue(count);
        }
        const auto metrics = MapPanel::Metrics();
        map->MetricBox()->setCurrentIndex(static_cast<int>(
            std::find(metrics.begin(), metrics.end(), static_cast<TuneMetric>(metric)) -
            metrics.begin()));
        // The text from before is kept for the row in which nothing is found and the field must
        // stay as it was.
        const QString kpBefore = window->FieldEdit(RegulatorField::Kp)->text();
        QTest::mouseClick(window->TuneButton(), Qt::LeftButton);
        // The tune makes the map as well, so a finished map tells that the report is ready, with
        // or without a point found.
        QTRY_VERIFY_WITH_TIMEOUT(window->Map()->HasMap(), 60000);
        const QString report = map->TuneReport()->Message();
        for (const QString& part : said) {
            QVERIFY2(report.contains(part), qPrintable(report));
        }
        if (static_cast<TuneMetric>(metric) == TuneMetric::SettlingTime) {
            QCOMPARE(window->FieldEdit(RegulatorField::Kp)->text(), kpBefore);
        } else {
            // A point found is written into the fields, as a click on its cell would do.
            QCOMPARE(window->FieldEdit(RegulatorField::Ki)->text(), QString("2"));
        }
    }

    // F1 shows the exercise, the main window's description in paragraphs.
    void f1TellsTheExercise() {
        const auto window = ShownWindow();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QString said;
        QTimer answer;
        // The box that F1 opens keeps keyClick waiting, so a timer started before the key reads
        // and accepts it.
        QObject::connect(&answer, &QTimer::timeout, [&said] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                said = box->text();
                box->accept();
            }
        });
        answer.start(10);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        QVERIFY(said.startsWith("В основу регулятора вложена функция 10*sin((i-pid)/40)\n\n"));
        // Two blank lines separate three paragraphs.
        QCOMPARE(said.count("\n\n"), 2);
        // The window offers the same text as its description, so a screen reader has it without
        // the key.
        QCOMPARE(window->accessibleDescription(), said);
    }

    void chartEqualsPidTracesPicture_data() {
        QTest::addColumn<int>("presses");
        QTest::addColumn<FieldTexts>("fields");
        // The window's size; none: its natural size.
        QTest::addColumn<QSize>("windowSize");
        // A QSize made without numbers is invalid, and the test takes that to mean the natural
        // size.
        QTest::newRow("start texts") << 1 << FieldTexts{} << QSize();
        QTest::newRow("third press") << 3 << FieldTexts{{"Setpoint", "5"}, {"Kp", "4"}} << QSize();
        QTest::newRow("output bound apart from the initial output")
            << 2 << FieldTexts{{"OutputBound", "3"}} << QSize();
        QTest::newRow("initial output of its own")
            << 1 << FieldTexts{{"InitialOutput", "-4"}} << QSize();
        QTest::newRow("field error leaves only series 0") << 2 << FieldTexts{{"Kd", ""}} << QSize();
        // The process stands first in its row on purpose: the fields are typed in this order, and
        // TimeConstant is closed until a process that reads it has been chosen.
        QTest::newRow("a first-order lag with a load disturbance")
            << 1
            << FieldTexts{{"Process", "lag1"},
                          {"TimeConstant", "2,5"},
                          {"Disturbance", "-3"},
                          {"DisturbanceStep", "60"}}
            << QSize();
        QTest::newRow("a second-order lag and a setpoint step")
            << 2
            << FieldTexts{{"Process", "lag2"},
                          {"Damping", "0,3"},
                          {"SetpointStep", "50"},
                          {"Setpoint2", "-2"}}
            << QSize();
        QTest::newRow("a setpoint step of the sine on the third press")
            << 3 << FieldTexts{{"SetpointStep", "40"}, {"Setpoint2", "2"}} << QSize();
        // At this size the chart gets narrower than the main window's 769 pixels, so the drawing
        // is checked when it shrinks as well as when it grows.
        QTest::newRow("a laptop's screen shrinks the chart")
            << 1 << FieldTexts{} << QSize(1280, 700);
        QTest::newRow("a large window magnifies it as a large picture")
            << 1 << FieldTexts{{"Kd", "0,1"}} << QSize(2200, 1300);
    }

    void chartEqualsPidTracesPicture() {
        QFETCH(int, presses);
        QFETCH(FieldTexts, fields);
        QFETCH(QSize, windowSize);
        const auto window = ShownWindow();
        // The resize comes before the texts, so the chart is redrawn at its new size for each of
        // them, as it is for a person typing.
        if (windowSize.isValid()) {
            window->resize(windowSize);
        }
        for (const auto& [name, text] : fields) {
            TypeText(*window, name, text);
        }
        // The presses are set last. The picture is then that of the finished texts run this many
        // times from the start, as pid-trace's --runs does.
        window->Presses()->setValue(presses);
        QCoreApplication::processEvents();
        const QImage shown =
            window->Chart()->grab().toImage().convertToFormat(QImage::Format_RGB32);

        // At its natural size the chart is at least the main window's; it grows with the window.
        if (!windowSize.isValid()) {
            QVERIFY(shown.width() >= 769 && shown.height() >= 465);
        } else if (windowSize.width() > 2000) {
            QVERIFY(shown.width() > 1200 && shown.height() > 700);
        } else {
            QVERIFY(shown.width() < 769);
        }
        // pid-trace draws at the size the chart happens to have, so the test does not depend on
        // how the layout divides the window.
        QVERIFY(shown ==
                PidTracePicture(
                    QStringList{"--runs", QString::number(presses), "--plot-size",
                                QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height())}
                    << TraceFields(fields)));
    }

    // The explorer's chart speaks the user's English, and so does pid-trace's picture of it; the
    // main window's chart stays in Russian whatever the language.
    void inEnglishTheChartAndPidTracesPictureOfItSpeakEnglish() {
        // The variable is needed just while the translation is chosen. It is unset right after, so
        // that it does not reach later tests or the processes they start.
        qputenv("LANGUAGE", "en");
        InstallUserTranslation();
        qunsetenv("LANGUAGE");
        const auto window = ShownWindow();
        const QImage shown =
            window->Chart()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The translators are removed before the first check, since a check that fails leaves the
        // function at once and the later tests would then find an English program.
        for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        const QStringList size{"--plot-size",
                               QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height())};
        QVERIFY(shown == PidTracePicture(size + TraceFields(), "en"));
        // The Russian picture must differ, or the equality above would hold even if nothing had
        // been translated.
        QVERIFY(shown != PidTracePicture(size + TraceFields()));
        const QStringList windowLook{"--plot-look", "window"};
        QVERIFY(PidTracePicture(windowLook, "en") == PidTracePicture(windowLook));
    }

    // The captions of the fields, the scenario's and the figures come from one table and keep
    // their translations.
    void inEnglishTheCaptionsOfFieldsAndFiguresAreTranslated() {
        qputenv("LANGUAGE", "en");
        InstallUserTranslation();
        qunsetenv("LANGUAGE");
        const auto window = ShownWindow();
        // A caption is found through the label's buddy, the link that also gives the field its
        // spoken name and its shortcut. A field without such a label gives an empty text and fails
        // the comparison.
        const auto captionOf = [](QWidget* edit) {
            for (QLabel* label : edit->parentWidget()->findChildren<QLabel*>()) {
                if (label->buddy() == edit) {
                    return label->text();
                }
            }
            return QString();
        };
        // The captions are copied out before the translators go, so the checks can wait until the
        // program is back to Russian.
        const QString kp = captionOf(window->FieldEdit(FieldInput::Kp));
        const QString tau = captionOf(window->FieldEdit(FieldInput::TimeConstant));
        const QString steps = window->Characteristics()->item(0, 0)->text();
        for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        // The ampersand marks the shortcut's letter and has to survive translation.
        QCOMPARE(kp, QString("&Proportional gain"));
        QCOMPARE(tau, QString("Time constant τ, s"));
        QCOMPARE(steps, QString("Completed steps"));
    }

    void mapIsPidTracesHeatMapAndAClickSetsItsCell() {
        const auto window = ShownWindow();
        window->MapCount(0)->setValue(5);
        window->MapCount(1)->setValue(4);
        QTest::mouseClick(window->MapButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(window->Map()->HasMap(), 60000);
        const QImage shown = window->Map()->Image().convertToFormat(QImage::Format_RGB32);
        QStringList unswept = TraceFields();
        // The two swept fields get their values from --sweep, so their fixed texts are taken out.
        // The equals sign in the prefix keeps a longer name with the same beginning in the list.
        unswept.removeIf([](const QString& field) {
            return field.startsWith("Kp=") || field.startsWith("Ki=");
        });
        // The map is drawn at the view's size, which follows the window's.
        QCOMPARE(shown.size(), window->Map()->size());
        QCOMPARE(shown,
                 PidTracePicture(
                     QStringList{"--sweep", "Kp=-10:0:5", "--sweep", "Ki=-100:0:4", "--plot-size",
                                 QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height())}
                     << unswept));
        // Five points of Kp lie 2.5 apart and four of Ki 33.3 apart, so the best cell is the
        // fourth column of the third row from below.
        QVERIFY2(window->Map()->accessibleDescription().startsWith(
                     "Карта iae по полям Kp (5 точек) и Ki (4 точек); лучшая клетка Kp=-2,5, "
                     "Ki=-33,3333333333333, значение "),
                 qPrintable(window->Map()->accessibleDescription()));

        // The lowest row's rightmost cell: Kp = 0, Ki = -100.
        QPoint corner;
        // The search starts at the bottom right and goes inwards until the wanted cell is met, as
        // margins and the legend belong to no cell. Points are numbered with Ki changing fastest,
        // so column 4, row 0 is 4 * 4 + 0 = 16.
        for (int x = shown.width() - 1; x >= 0 && corner.isNull(); --x) {
            for (int y = shown.height() - 1; y >= 0; --y) {
                if (window->Map()->PointAt({x, y}) == 4u * 4u) {
                    // Two pixels further in, the click is clear of the cell's edge.
                    corner = {x - 2, y - 2};
                    break;
                }
            }
        }
        QVERIFY(!corner.isNull());
        QTest::mouseClick(window->Map(), Qt::LeftButton, {}, corner);
        QCOMPARE(window->FieldEdit(RegulatorField::Kp)->text(), QString("0"));
        QCOMPARE(window->FieldEdit(RegulatorField::Ki)->text(), QString("-100"));
        QCOMPARE(window->Slider(RegulatorField::Kp)->value(), 1000);
        // A click changes the two fields the map spans, and the map is made over them, so it still
        // holds.
        QVERIFY(!window->Model().MapStale());

        window->FieldEdit(RegulatorField::Kd)->setFocus();
        // Kd is fixed throughout the map, so another Kd makes it a picture of other runs, and the
        // status says that it is out of date.
        QTest::keyClicks(window->FieldEdit(RegulatorField::Kd), "5");
        QVERIFY(window->MapStatus()->text().contains("устарела"));
    }

    void settingsKeepTextsRangesPinsAndGeometry() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pid-explorer.ini");
        {
            // The first window finds no file at the path. That is a normal first start, so the
            // status stays empty.
            ExplorerWindow window(U',', path);
            window.show();
            QCOMPARE(window.Status()->text(), QString());
            QLineEdit* to = window.RangeTo(RegulatorField::Kp);
            to->selectAll();
            QTest::keyClicks(to, "10");
            // With the range widened to -10 … 10, position 333 is -10 + 0.333 * 20 = -3.34, which
            // is the text expected after the restart.
            window.Slider(RegulatorField::Kp)->setValue(333);
            window.PinRegulator()->setChecked(true);
            QTest::mouseClick(window.PinButton(), Qt::LeftButton);
            window.resize(1500, 950);
            // Closing writes the settings, and the end of the block destroys the window before the
            // second one reads them.
            window.close();
        }
        ExplorerWindow window(U',', path);
        window.show();
        QCOMPARE(window.FieldEdit(RegulatorField::Kp)->text(), QString("-3,34"));
        QCOMPARE(window.RangeTo(RegulatorField::Kp)->text(), QString("10"));
        QCOMPARE(window.Slider(RegulatorField::Kp)->value(), 333);
        // The pin was made with its regulator signal, so both of its curves have to come back.
        QCOMPARE(window.Chart()->SeriesCount(), kTimeChartSeries + 2);
        QCOMPARE(window.size(), QSize(1500, 950));
        QCOMPARE(window.Status()->text(), QString());
        // The pin keeps its run's texts, which come back with it.
        window.Slider(RegulatorField::Kp)->setValue(0);
        window.PinList()->setCurrentRow(0);
        QTest::mouseClick(window.Pins()->RestoreButton(), Qt::LeftButton);
        QCOMPARE(window.FieldEdit(RegulatorField::Kp)->text(),
                 window.Model().Pins()[0].Texts[Slot(FieldInput::Kp)].c_str());
        // Column 3 is the pin's and column 1 the shown run's: the restored run gives the very
        // figures that were pinned.
        QCOMPARE(window.Characteristics()->item(static_cast<int>(Characteristic::Iae), 3)->text(),
                 window.Characteristics()->item(static_cast<int>(Characteristic::Iae), 1)->text());
    }

    // The file dialogs open in the folder the last file was saved into, after a restart too.
    void settingsKeepTheFolderOfTheLastFileSaved() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pid-explorer.ini");
        // The path is made absolute, because it is compared with the dialog's folder as text.
        const QString pictures = QDir(dir.filePath("pictures")).absolutePath();
        QVERIFY(QDir().mkpath(pictures));
        {
            ExplorerWindow window(U',', path);
            window.show();
            QPushButton* save = ButtonNamed(*window.Export(), "Сохранить график…");
            QVERIFY(save != nullptr);
            // The name is typed without a suffix, and the file is then looked for as run.png.
            AnswerFileDialog(save, [&](QFileDialog& dialog) {
                TypeFileName(dialog, QDir(pictures).filePath("run"));
            });
            QVERIFY(QFileInfo::exists(QDir(pictures).filePath("run.png")));
            window.close();
        }
        // Read from the file itself, so a folder that was remembered just in memory would fail
        // here, before the restart is tried.
        QCOMPARE(QSettings(path, QSettings::IniFormat).value("window/folder").toString(), pictures);
        ExplorerWindow window(U',', path);
        window.show();
        QCOMPARE(window.Status()->text(), QString());
        QString opened;
        AnswerFileDialog(ButtonNamed(*window.Export(), "Сохранить график…"),
                         [&](QFileDialog& dialog) {
                             // The folder is noted before the name is typed, since the name
                             // carries a path of its own.
                             opened = dialog.directory().absolutePath();
                             TypeFileName(dialog, QDir(pictures).filePath("again"));
                         });
        QCOMPARE(opened, pictures);
    }

    // The process and the scenario come back with the settings, the process sliders' ranges too;
    // a file kept before they were fields starts them from their start texts and ranges.
    void settingsKeepTheProcessAndTheScenario() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pid-explorer.ini");
        {
            ExplorerWindow window(U',', path);
            window.show();
            // The process is chosen first, as TimeConstant and its range are closed without one
            // that reads them.
            ChooseProcess(window, "lag1");
            TypeText(window, "TimeConstant", "4");
            TypeText(window, "SetpointStep", "30");
            TypeText(window, "Noise", "0,5");
            QLineEdit* to = window.RangeTo(FieldInput::TimeConstant);
            to->setFocus();
            to->selectAll();
            QTest::keyClicks(to, "8");
            window.close();
        }
        {
            ExplorerWindow window(U',', path);
            window.show();
            QCOMPARE(window.Scenario()->Chooser()->currentText(), QString("lag1"));
            QCOMPARE(window.FieldEdit(FieldInput::TimeConstant)->text(), QString("4"));
            QCOMPARE(window.FieldEdit(FieldInput::SetpointStep)->text(), QString("30"));
            QCOMPARE(window.FieldEdit(FieldInput::Noise)->text(), QString("0,5"));
            QVERIFY(window.FieldEdit(FieldInput::TimeConstant)->isEnabled());
            // The process comes back with its effect: the fields it reads are open, the others
            // closed.
            QVERIFY(!window.FieldEdit(FieldInput::Damping)->isEnabled());
            QCOMPARE(window.RangeTo(FieldInput::TimeConstant)->text(), QString("8"));
            // τ = 4 in 0,1 … 8.
            QCOMPARE(window.Slider(FieldInput::TimeConstant)->value(), 494);
        }
        QSettings older(path, QSettings::IniFormat);
        // Takes the texts and ranges of the slots after the main window's own out of the file,
        // which leaves what a file without those fields would hold. Removing a key that is not
        // there, such as a range of a field without a slider, does nothing.
        for (std::size_t slot = kWindowInputCount; slot < kFieldInputCount; ++slot) {
            const QString name =
                QString::fromStdString(std::string(InputName(static_cast<FieldInput>(slot))));
            older.remove(QStringLiteral("texts/") + name);
            older.remove(QStringLiteral("ranges/") + name + QStringLiteral("From"));
            older.remove(QStringLiteral("ranges/") + name + QStringLiteral("To"));
        }
        // sync() writes the removals to disk now; the window below reads the file, not this
        // object.
        older.sync();
        ExplorerWindow window(U',', path);
        window.show();
        QCOMPARE(window.Status()->text(), QString());
        QCOMPARE(window.Scenario()->Chooser()->currentText(), QString("sine"));
        QCOMPARE(window.FieldEdit(FieldInput::TimeConstant)->text(), QString("1"));
        QCOMPARE(window.FieldEdit(FieldInput::Noise)->text(), QString("0"));
        QCOMPARE(window.RangeTo(FieldInput::TimeConstant)->text(), QString("20"));
        // A gain's range is no newcomer: a file without it counts as damaged.
        older.remove(QStringLiteral("ranges/KpTo"));
        older.sync();
        ExplorerWindow damaged(U',', path);
        QCOMPARE(damaged.Status()->text(),
                 QString("Настройки в %1 повреждены; начато с исходных значений.").arg(path));
    }

    // A run of another length than the exercise's: the chart's curves and its step axis are the
    // run's, a pin keeps its curve of that length, the command and the settings keep the length,
    // and a pin kept before the length had a field is one of 100 steps.
    void aRunsLengthIsChartedPinnedCopiedAndKept() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pid-explorer.ini");
        {
            ExplorerWindow window(U',', path);
            window.show();
            TypeText(window, "Steps", "250");
            // The previous press's signal shows from a second press on.
            for (int series = 1; series < 4; ++series) {
                QCOMPARE(window.Chart()->Series(series).Count(), 250);
            }
            QTest::mouseClick(window.PinButton(), Qt::LeftButton);
            QCOMPARE(window.Chart()->Series(kTimeChartSeries).Count(), 250);
            // The time axis spans the run's 25 s.
            QCOMPARE(window.Chart()->BottomAxisRange().Maximum, 25.0);
            const std::string command = ShellCommand(RunTraceArguments(window.Model()));
            // The space in front makes it an argument of its own rather than the end of a longer
            // name.
            QVERIFY2(command.find(" Steps=250") != std::string::npos, command.c_str());
            QVERIFY(window.RunError()->text().isEmpty());
            window.close();
        }
        {
            ExplorerWindow window(U',', path);
            window.show();
            QCOMPARE(window.FieldEdit(FieldInput::Steps)->text(), QString("250"));
            QCOMPARE(window.Model().Pins().size(), std::size_t{1});
            QCOMPARE(window.Model().Pins()[0].Output.size(), std::size_t{250});
            // The field goes back to 100 while the pin stays at 250, so the file now holds a pin
            // whose length differs from the window's.
            TypeText(window, "Steps", "100");
            window.close();
        }
        QSettings older(path, QSettings::IniFormat);
        older.beginGroup(QStringLiteral("pins"));
        // Without this text the pin looks like one kept before the length was a field. Its curve
        // is cut to 100 values below, because a curve must have the length its texts give, and a
        // pin without a length counts as 100 steps.
        older.remove(QStringLiteral("1/texts/Steps"));
        const QString output = older.value(QStringLiteral("1/output")).toString();
        older.setValue(QStringLiteral("1/output"),
                       output.split(QLatin1Char(' ')).mid(0, 100).join(QLatin1Char(' ')));
        older.endGroup();
        older.sync();
        ExplorerWindow window(U',', path);
        window.show();
        // An accepted file leaves the status empty, and the missing length has been filled in as
        // 100.
        QCOMPARE(window.Status()->text(), QString());
        QCOMPARE(window.Model().Pins().size(), std::size_t{1});
        QCOMPARE(window.Model().Pins()[0].Texts[Slot(FieldInput::Steps)], std::string("100"));
    }

    void damagedSettingsStartFromTheDefaults_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("not a settings file at all") << QByteArray("\x00\xff\xfe[[[=\n\x01");
        // A file that exists but is empty counts as damaged, unlike a file that does not exist.
        QTest::newRow("empty") << QByteArray();
        // Kp=2 is readable here, and still the window must start at -1: one bad value rejects the
        // whole file.
        QTest::newRow("presses that are no number")
            << QByteArray("format=1\npresses=many\n[texts]\nKp=2\n");
        // Three values are fewer than the steps of a run, so this curve could not be drawn as one.
        QTest::newRow("a pin's curve cut short")
            << QByteArray("format=2\npresses=1\n[pins]\nsize=1\n1\\label=a\n1\\colour=0\n"
                          "1\\output=0 0 0\n1\\regulator=\n");
    }

    void damagedSettingsStartFromTheDefaults() {
        QFETCH(QByteArray, file);
        QTemporaryDir dir;
        const QString path = dir.filePath("pid-explorer.ini");
        QFile damaged(path);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(file);
        // Closing puts the bytes on disk before the window opens the file.
        damaged.close();
        ExplorerWindow window(U',', path);
        window.show();
        QCOMPARE(window.Status()->text(),
                 QString("Настройки в %1 повреждены; начато с исходных значений.").arg(path));
        QCOMPARE(window.FieldEdit(RegulatorField::Kp)->text(), QString("-1"));
        // Just the chart's own series are there, so no pin was taken over from the file.
        QCOMPARE(window.Chart()->SeriesCount(), kTimeChartSeries);
    }

    void linesThatCannotBeWrittenLeaveNoFile() {
        QTemporaryDir dir;
        {
            const auto window = ShownWindow();
            QSignalSpy written(window->Export(), &ExportPanel::LinesSaved);
            const QString nowhere = dir.filePath("no such folder/lines.tsv");
            window->Export()->SaveLines(nowhere, false);
            // The failure is reported within the call, so the signal has been counted without
            // waiting. Its second argument is the message, empty when the file was written.
            QCOMPARE(written.size(), 1);
            QVERIFY(written.first().at(1).toString().startsWith("Не удалось записать"));
            QCOMPARE(window->Status()->text(), written.first().at(1).toString());

            // A window closed while pid-trace still computes a large map's lines keeps no part.
            window->MapCount(0)->setValue(1000);
            window->MapCount(1)->setValue(1000);
            QTest::mouseClick(window->MapButton(), Qt::LeftButton);
            QTest::mouseClick(window->CancelMapButton(), Qt::LeftButton);
            window->Export()->SaveLines(dir.filePath("map.tsv"), true);
            // The wait gives pid-trace time to start writing. The count is still 1 afterwards, so
            // the export was under way when the window was destroyed at the end of the block.
            QTest::qWait(200);
            QCOMPARE(written.size(), 1);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    // The file dialog speaks Russian with Qt's own translations, gives a name typed without a
    // suffix the chosen filter's, and opens where the last file went.
    void theFileDialogSpeaksRussianAddsTheSuffixAndKeepsTheFolder() {
        InstallToolkitTranslation();
        const auto window = ShownWindow();
        QTemporaryDir dir;
        QPushButton* save = ButtonNamed(*window->Export(), "Сохранить график…");
        QVERIFY(save != nullptr);
        QStringList buttons;
        // The dialog's buttons exist while it is open, so their texts are collected inside the
        // answer.
        AnswerFileDialog(save, [&](QFileDialog& dialog) {
            for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
                buttons << button->text();
            }
            TypeFileName(dialog, dir.filePath("run"));
        });
        // The text may or may not carry the mark of a shortcut, depending on Qt's translation, so
        // both forms are accepted.
        QVERIFY2(buttons.contains("&Сохранить") || buttons.contains("Сохранить"),
                 qPrintable(buttons.join(", ")));
        QVERIFY(QFileInfo::exists(dir.filePath("run.png")));
        QCOMPARE(QImage(dir.filePath("run.png")).isNull(), false);

        QString opened;
        AnswerFileDialog(save, [&](QFileDialog& dialog) {
            opened = dialog.directory().absolutePath();
            dialog.selectNameFilter(dialog.nameFilters().last());
            // Selecting a filter from code does not send the signal that a person's choice sends,
            // so it is sent by hand; the suffix added to the name depends on it.
            emit dialog.filterSelected(dialog.nameFilters().last());
            TypeFileName(dialog, dir.filePath("drawing"));
        });
        QCOMPARE(opened, QDir(dir.path()).absolutePath());
        QFile drawing(dir.filePath("drawing.svg"));
        QVERIFY(drawing.open(QIODevice::ReadOnly));
        QVERIFY(drawing.readAll().contains("<svg"));
        // The translators are taken out again, so the tests that follow run with the program as
        // main() set it up.
        for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }

    void exportsAreWhatTheCopiedCommandPrintsAndDraws_data() {
        QTest::addColumn<bool>("ofTheMap");
        QTest::addColumn<bool>("tune");
        QTest::newRow("the shown run after three presses") << false << false;
        QTest::newRow("the map around a changed field") << true << false;
        QTest::newRow("a tuned map marks the point found") << true << true;
    }

    void exportsAreWhatTheCopiedCommandPrintsAndDraws() {
        QFETCH(bool, ofTheMap);
        QFETCH(bool, tune);
        const auto window = ShownWindow();
        auto* kd = window->FieldEdit(RegulatorField::Kd);
        kd->selectAll();
        QTest::keyClicks(kd, "0,25");
        // Three presses make the shown run depend on the two before it, so the command has to
        // carry the number of presses too.
        window->Presses()->setValue(3);
        if (ofTheMap) {
            window->MapCount(0)->setValue(4);
            window->MapCount(1)->setValue(3);
            // Both buttons end in a finished map; a tuned one holds the point found as well, which
            // the picture marks.
            QTest::mouseClick(tune ? window->TuneButton() : window->MapButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(window->Map()->HasMap(), 60000);
        }
        QTemporaryDir dir;
        const QString lines = dir.filePath("lines.tsv");
        const QString picture = dir.filePath("picture.png");
        const QString svg = dir.filePath("picture.svg");
        QSignalSpy written(window->Export(), &ExportPanel::LinesSaved);
        window->Export()->SaveLines(lines, ofTheMap);
        QVERIFY(written.wait(60000));
        QCOMPARE(written.first().at(1).toString(), QString());
        // Just the finished file is in the folder, so nothing used while writing is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"lines.tsv"});
        // Both functions return the error's text if there is one, so an empty optional means the
        // picture was written.
        QCOMPARE(ofTheMap ? window->Export()->SaveMap(picture)
                          : window->Export()->SaveChart(picture),
                 std::nullopt);
        QCOMPARE(ofTheMap ? window->Export()->SaveMap(svg) : window->Export()->SaveChart(svg),
                 std::nullopt);

        // The copied command, run by a shell in another locale, prints and draws the same; a
        // tuned map's lines are its grid's, the command without the tune.
        QString command = window->Export()->TraceCommandText(ofTheMap).value_or(QString());
        QVERIFY(command.startsWith("pid-trace "));
        QCOMPARE(command.contains(" --tune iae"), tune);
        // Nine characters is the length of pid-trace, which is replaced by the path of the program
        // under test; the arguments stay as copied.
        command.replace(0, 9, QStringLiteral(PID_TRACE_PATH));
        const auto run = [](const QString& line) {
            QProcess shell;
            QProcessEnvironment environment;
            // The locale C has a decimal point. The same output therefore shows that the command
            // states its separator and does not lean on the locale.
            environment.insert("LC_ALL", "C");
            shell.setProcessEnvironment(environment);
            shell.start("sh", {"-c", line});
            shell.waitForFinished(60000);
            return shell.readAllStandardOutput();
        };
        // The chart's picture is of the size it has on the screen.
        const QSize chartSize = window->Chart()->size();
        // A map's command needs no size, as the saved map is compared with the picture pid-trace
        // draws without one.
        const QString size = ofTheMap ? QString()
                                      : QStringLiteral(" --plot-size %1x%2")
                                            .arg(chartSize.width())
                                            .arg(chartSize.height());
        run(command + size + " --plot " + dir.filePath("trace.png"));
        QFile saved(lines);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray printed = run(QString(command).remove(" --tune iae"));
        // Two empty outputs would be equal as well, so there has to be more than a header first.
        QVERIFY(printed.count('\n') > 3);
        QCOMPARE(saved.readAll(), printed);
        // The chart's picture holds pid-trace's below the run's texts, beside the axes' titles.
        const QImage traced(dir.filePath("trace.png"));
        // In the saved chart pid-trace's drawing starts at ChartPlace(), inside the texts around
        // it; a map is the whole picture and starts at the corner.
        const QRect chartPlace(ofTheMap ? QPoint() : window->Export()->ChartPlace(), traced.size());
        QCOMPARE(QImage(picture).copy(chartPlace), traced);
        QFile drawing(svg);
        QVERIFY(drawing.open(QIODevice::ReadOnly));
        const QByteArray drawn = drawing.readAll();
        QVERIFY(drawn.contains("<svg"));
        if (!ofTheMap) {
            const QStringList texts = SvgTexts(drawn);
            // The label is searched for in its escaped form, the way a text with special
            // characters has to stand in XML.
            QVERIFY(
                texts.contains(QString::fromStdString(window->Model().RunLabel()).toHtmlEscaped()));
            QVERIFY(texts.contains(RunChartPanel::StepTitle()));
            QVERIFY(texts.contains(RunChartPanel::ValueTitle()));
        }
        // The fonts it names first are the ones it was drawn with, which this machine has.
        const QStringList families = SvgFontFamilies(drawn);
        // An empty list would pass the loop below without a single font checked.
        QVERIFY(!families.isEmpty());
        for (const QString& family : families) {
            QVERIFY2(QFontDatabase::families().contains(family), qPrintable(family));
        }
    }

    // A pin no run could show, or one of a file that was edited, damages the whole file: the
    // notice and the defaults, never the state with that pin left out.
    void aDamagedPinIsReportedNotDropped_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("replacement");
        // In the file the keys read 1\output, so the pattern needs an escaped backslash. The
        // replacement puts the captured key back and then the damaged word.
        QTest::newRow("a curve word that is no number") << R"((1\\output=)[0-9a-f]+)"
                                                        << "\\1zz";
        QTest::newRow("a colour that is no number") << R"((1\\colour=)\d+)"
                                                    << "\\1red";
        QTest::newRow("a curve cut short") << R"((1\\output=.*) [0-9a-f]+\n)"
                                           << "\\1\n";
        // Skips four words and replaces the fifth, so damage inside a curve is found and not just
        // at its start. The pattern has a single group, so Qt reads \17 as group 1 followed by the
        // digit 7 of the new word.
        QTest::newRow("plus infinity in an output") << R"((1\\output=(?:[0-9a-f]+ ){4})[0-9a-f]+)"
                                                    << "\\17ff0000000000000";
        QTest::newRow("minus infinity in a regulator signal")
            << R"((1\\regulator=(?:[0-9a-f]+ ){9})[0-9a-f]+)"
            << "\\1fff0000000000000";
        QTest::newRow("not a number in the second pin") << R"((2\\output=)[0-9a-f]+)"
                                                        << "\\17ff8000000000000";
        // The list claims a third pin that has no entries.
        QTest::newRow("more pins counted than written") << R"(size=2)"
                                                        << "size=3";
    }

    void aDamagedPinIsReportedNotDropped() {
        QFETCH(QString, pattern);
        QFETCH(QString, replacement);
        QTemporaryDir dir;
        const QString path = dir.filePath("pid-explorer.ini");
        QString kept = QString::fromUtf8(KeptSettings(path));
        const QString damaged = QString(kept).replace(QRegularExpression(pattern), replacement);
        // If the file's form changed and the pattern no longer matched, the file would be
        // undamaged; this check fails then, instead of leaving the row without meaning.
        QVERIFY(damaged != kept);
        WriteFile(path, damaged.toUtf8());
        ExplorerWindow window(U',', path);
        window.show();
        QCOMPARE(window.Status()->text(),
                 QString("Настройки в %1 повреждены; начато с исходных значений.").arg(path));
        QCOMPARE(window.Chart()->SeriesCount(), kTimeChartSeries);
        // The pin that was not touched is gone as well: pins are taken over together or not at
        // all.
        QVERIFY(window.Model().Pins().empty());
    }

    // Anything but a regular file at the settings path is damaged, and opening it never waits:
    // a FIFO without a writer would hold the start for good.
    void aSettingsPathThatIsNoFileStartsFromTheDefaults() {
        QTemporaryDir dir;
        const QString fifo = dir.filePath("fifo.ini");
        // Mode 0600 lets the user read it, so it is the kind of the file that stands in the way
        // and not its permissions.
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString folder = dir.filePath("folder.ini");
        QVERIFY(QDir().mkdir(folder));
        // Reaching the end of the loop is part of the test: a window that opened the FIFO in the
        // ordinary way would wait for a writer and never return.
        for (const QString& path : {fifo, folder}) {
            ExplorerWindow window(U',', path);
            window.show();
            QCOMPARE(window.Status()->text(),
                     QString("Настройки в %1 повреждены; начато с исходных значений.").arg(path));
            QCOMPARE(window.FieldEdit(RegulatorField::Kp)->text(), QString("-1"));
        }
    }

    void settingsThatCannotBeSavedAreSaidSo_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder at the path") << "folder";
        QTest::newRow("a link into a folder that is not there") << "dangling link";
    }

    void settingsThatCannotBeSavedAreSaidSo() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("pid-explorer.ini");
        if (kind == "folder") {
            QVERIFY(QDir().mkdir(path));
        } else {
            // The link itself exists, but the folder it points into does not, so the file can be
            // neither read nor created through it.
            QVERIFY(QFile::link(dir.filePath("gone/pid-explorer.ini"), path));
        }
        ExplorerWindow window(U',', path);
        window.show();
        // The spy has to be in place before the window closes, as the signal comes from the
        // closing.
        QSignalSpy notSaved(&window, &ExplorerWindow::SettingsNotSaved);
        const QStringList said = CloseAnsweringBoxes(window);
        QCOMPARE(notSaved.size(), 1);
        // The size is checked first in the same condition, so said[0] is not read from an empty
        // list.
        QVERIFY2(said.size() == 1 && said[0].startsWith("Настройки не сохранены в " + path + ": "),
                 qPrintable(said.join('|')));
    }

    // A field takes any length, as the main window's do: what it shows is what the run reads.
    void aFieldTakesATextOfAnyLength() {
        // 40000 zeros before the 5 leave the number at 5 and go past the 32767 characters a
        // QLineEdit takes by default, so a field that kept Qt's limit would cut the 5 off and read
        // 0.
        const QString longFive = QString(40000, '0') + '5';
        {
            const auto window = ShownWindow();
            Paste(*window->FieldEdit(RegulatorField::Kp), longFive);
            QCOMPARE(window->FieldEdit(RegulatorField::Kp)->text(), longFive);
            QCOMPARE(QString::fromStdString(window->Model().Text(RegulatorField::Kp)), longFive);
            // A model of its own, given the plain text 5, provides the output to compare with.
            ExplorerModel five(U',');
            five.SetText(RegulatorField::Kp, "5");
            QVERIFY(SameBits(Points(*window->Chart(), 3), *five.Shown().Series[3]));
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("pid-explorer.ini");
        {
            ExplorerWindow window(U',', path);
            window.show();
            // The same text goes through the settings file too, where a limit on the length of a
            // line would show.
            Paste(*window.FieldEdit(RegulatorField::Kp), longFive);
            window.close();
        }
        ExplorerWindow window(U',', path);
        window.show();
        QCOMPARE(window.FieldEdit(RegulatorField::Kp)->text(), longFive);
        QCOMPARE(window.Status()->text(), QString());
    }

    // A long text in an error (a field's, the run's, the map's) wraps or is shortened within the
    // window: the window never grows for it, and is as wide as before once it is gone.
    void noTextWidensTheWindow() {
        const auto window = ShownWindow();
        // The layout is brought up to date by hand before each measurement, so that a pending
        // change cannot make the widths look equal.
        window->layout()->activate();
        const int width = window->minimumSizeHint().width();
        const int shownWidth = window->width();
        Paste(*window->FieldEdit(RegulatorField::Kp), QString(3000, 'x'));
        // The run, the field and the map each get a long text of their own, so all three messages
        // are there at once.
        window->MapControls()->From(0)->setText(QString(3000, 'y'));
        QTest::mouseClick(window->MapButton(), Qt::LeftButton);
        QVERIFY(window->RunError()->isVisible());
        // A bound well below the 3000 characters typed shows that the message was shortened rather
        // than left to run out of sight.
        QVERIFY(window->RunError()->text().size() < 400);
        QVERIFY(window->FieldError(RegulatorField::Kp)->text().size() < 400);
        window->layout()->activate();
        QCOMPARE(window->minimumSizeHint().width(), width);
        QCOMPARE(window->width(), shownWidth);
        Paste(*window->FieldEdit(RegulatorField::Kp), "2");
        window->layout()->activate();
        // With the errors gone the width is measured once more, since a layout may keep a size it
        // has grown to.
        QCOMPARE(window->minimumSizeHint().width(), width);
    }

    // A cell without a value says which kind it is, as the heat map's legend does: here every
    // rise time is missing, since the setpoint is where the output starts.
    void aMapCellSaysWhatKindOfMissingValueItHolds() {
        const auto window = ShownWindow();
        Paste(*window->FieldEdit(RegulatorField::Setpoint), "0");
        Paste(*window->FieldEdit(RegulatorField::OutputBound), "0");
        // Three by two cells make the 6 the description counts as having no value.
        window->MapCount(0)->setValue(3);
        window->MapCount(1)->setValue(2);
        // The metric's box is the last combo box of the panel.
        window->MapControls()->findChildren<QComboBox*>().last()->setCurrentText("rise_time");
        QTest::mouseClick(window->MapButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(window->Map()->HasMap(), 60000);
        const QString description = window->Map()->accessibleDescription();
        QVERIFY2(description.contains("нет значения в 6") &&
                     !description.contains("остановлен ошибкой;"),
                 qPrintable(description));
        QPoint cell;
        // Looks along the middle row from the left for the first pixel that belongs to a cell,
        // then goes two pixels in, clear of the edge.
        for (int x = 0; x < window->Map()->width() && cell.isNull(); ++x) {
            if (window->Map()->PointAt({x, window->Map()->height() / 2})) {
                cell = {x + 2, window->Map()->height() / 2};
            }
        }
        QTest::mouseMove(window->Map(), cell);
        QVERIFY2(window->Map()->toolTip().endsWith(": rise_time нет (NA)"),
                 qPrintable(window->Map()->toolTip()));
        // A value can be absent or unusual in several ways, each with its own words: NaN stands
        // for a run that an error stopped and plus infinity for an infinite metric, while a
        // missing metric, NA, is the case hovered over above.
        QCOMPARE(MapPanel::CellValueText(std::nan(""), U','), QString("запуск остановлен ошибкой"));
        QCOMPARE(MapPanel::CellValueText(HUGE_VAL, U','), QString("бесконечен"));
        QCOMPARE(MapPanel::CellValueText(2.5, U','), QString("2,5"));
    }

    // A NUL in a field is an error of the field, and neither the copied command nor the lines'
    // export passes a text cut at it on.
    void aNulInAFieldLeavesTheProgramNowhere() {
        const auto window = ShownWindow();
        // A text cut at the NUL would be 1, a valid number, so pid-trace would quietly run
        // something other than what the field holds. The text is therefore refused rather than
        // shortened.
        Paste(*window->FieldEdit(RegulatorField::Kp), QString("1") + QChar(0) + " 2");
        QVERIFY(window->FieldError(RegulatorField::Kp)->isVisible());
        // Set after the Paste, which has used the clipboard itself. If this text is still there
        // after the click, nothing was copied.
        QGuiApplication::clipboard()->setText("as before");
        QTest::mouseClick(window->Export()->CopyCommandButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("as before"));
        const QString refused("В тексте поля есть символ NUL, которого не передать pid-trace.");
        QCOMPARE(window->Status()->text(), refused);
        QTemporaryDir dir;
        QSignalSpy written(window->Export(), &ExportPanel::LinesSaved);
        window->Export()->SaveLines(dir.filePath("lines.tsv"), false);
        // The refusal comes within the call, so no process was started and no file begun.
        QCOMPARE(written.size(), 1);
        QCOMPARE(written.first().at(1).toString(), refused);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    // Only pid-trace's exits 0 (lines printed) and 1 (printed, a run reported an error) give the
    // file; on any other ending the old file stays as it was, and the notice says why.
    void linesReplaceTheFileOnlyWhenPidTracePrintedThem_data() {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("notice");
        QTest::newRow("lines printed") << "exit 0"
                                       << "Записано: ";
        QTest::newRow("a run reported an error") << "exit 1"
                                                 << "Записано: ";
        QTest::newRow("bad usage") << "exit 2"
                                   << "pid-trace не выполнился: ";
        QTest::newRow("the output could not be written") << "exit 3"
                                                         << "Не удалось записать ";
        // The shell replaces $$ by its own process number, so the script ends by a signal and has
        // no exit code at all.
        QTest::newRow("killed") << "kill -9 $$"
                                << "pid-trace не выполнился: ";
    }

    void linesReplaceTheFileOnlyWhenPidTracePrintedThem() {
        QFETCH(QString, ending);
        QFETCH(QString, notice);
        QTemporaryDir dir;
        const QString trace = dir.filePath("pid-trace");
        // A script takes the place of pid-trace. It prints part of a line, writes a message to the
        // error output and then ends as the row says, so all rows differ in the ending alone.
        WriteFile(trace,
                  ("#!/bin/sh\nprintf 'cut'\necho 'No space left' >&2\n" + ending + "\n").toUtf8());
        // Replaces the permissions as a whole: the owner may read and run the script, which is
        // what starting it takes.
        QVERIFY(QFile::setPermissions(trace, QFile::ReadOwner | QFile::ExeOwner));
        const QString lines = dir.filePath("lines.tsv");
        WriteFile(lines, "old lines\n");
        // The panel is built without a window, so that it can be given the script's path. It works
        // on the model and the chart, so they are declared before it and destroyed after it.
        ExplorerModel model(U',');
        RunChartPanel chart(model, nullptr);
        chart.ShowPins();
        ExportPanel panel(model, chart, trace, nullptr);
        QSignalSpy written(&panel, &ExportPanel::LinesSaved);
        panel.SaveLines(lines, false);
        QVERIFY(written.wait(30000));
        QVERIFY2(panel.Status()->text().startsWith(notice), qPrintable(panel.Status()->text()));
        const bool printed = notice.startsWith("Записано");
        QFile file(lines);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // What the script printed has replaced the old lines, or the old lines are there
        // untouched; a mixture of the two fits neither.
        QCOMPARE(file.readAll(), QByteArray(printed ? "cut" : "old lines\n"));
        // The script and the lines are the two files, so no partly written one is left beside
        // them.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }

    // Lines written over a file keep what the file was: its permissions, and a link stays a link
    // to the file it names, as the pictures do.
    void linesKeepTheFilesPermissionsAndLinks() {
        QTemporaryDir dir;
        const QString trace = dir.filePath("pid-trace");
        WriteFile(trace, "#!/bin/sh\nprintf 'new lines'\n");
        QVERIFY(QFile::setPermissions(trace, QFile::ReadOwner | QFile::ExeOwner));
        const QString target = dir.filePath("target.tsv");
        WriteFile(target, "old lines\n");
        // Permissions for the owner alone differ from what a new file usually gets, so a file that
        // was simply replaced would be noticed.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
        const QString link = dir.filePath("link.tsv");
        QVERIFY(QFile::link(target, link));
        ExplorerModel model(U',');
        RunChartPanel chart(model, nullptr);
        chart.ShowPins();
        ExportPanel panel(model, chart, trace, nullptr);
        QSignalSpy written(&panel, &ExportPanel::LinesSaved);
        // The lines are saved through the link, so replacing the path itself would turn the link
        // into a plain file.
        panel.SaveLines(link, false);
        QVERIFY(written.wait(30000));
        QCOMPARE(written.first().at(1).toString(), QString());
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
        // Qt reports the permissions of the owner and those of the current user separately. The
        // test's user owns the file, so both pairs are expected.
        QCOMPARE(QFileInfo(target).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("new lines"));
    }

    // An edit made through QLineEdit's own functions is taken over at the field's next event,
    // which may come while the window goes (hiding its children): the model is still there
    // then, and nothing is told of it (the sanitizers' run sees any use of a model gone).
    void aWindowClosedRightAfterAnEditLeavesNothingDangling() {
        auto window = ShownWindow();
        QLineEdit* held = window->FieldEdit(RegulatorField::Kd);
        held->selectAll();
        // No key event is involved, so the window has not yet taken the change over when it is
        // destroyed in the next line.
        held->del();
        window.reset();
        // The pointer is empty after any reset(); what is tested is that the destruction above ran
        // to its end.
        QVERIFY(!window);
    }

    // The README's lists of the characteristics and of the map's metrics are the window's own.
    void theReadmeListsWhatTheWindowShows() {
        QFile file(QStringLiteral(PID_SOURCE_DIR "/README.md"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString readme = QString::fromUtf8(file.readAll());
        QStringList figures;
        // The captions are taken in the order of the enumeration, so the README has to list them
        // in the order of the table's rows.
        for (std::size_t figure = 0; figure < kCharacteristicCount; ++figure) {
            figures << FiguresTable::Caption(static_cast<Characteristic>(figure));
        }
        QStringList metrics;
        for (const TuneMetric metric : MapPanel::Metrics()) {
            metrics << '`' + QString::fromUtf8(MetricName(metric).data()) + '`';
        }
        // The markers touch the list without a line break, so the README must keep marker,
        // captions and end on one line, with exactly these quotes and commas.
        QVERIFY(readme.contains("<!-- characteristics: made from ui/explorer/FiguresTable.cpp -->"
                                "«" +
                                figures.join("», «") + "»<!-- end -->"));
        QVERIFY(readme.contains("<!-- map metrics: made from ui/explorer/MapPanel.cpp -->" +
                                metrics.join(", ") + "<!-- end -->"));
        QVERIFY(readme.contains("~/.config/pid-regulator/pid-explorer.ini"));
    }
};

// Stands in for Qt Test's own main, because fonts and palette have to be set after the application
// exists and before the first window is built: the pictures are compared pixel by pixel with those
// of pid-trace. The number of failed tests becomes the exit code.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    InstallFontStandIns();
    QApplication::setPalette(WindowPalette());
    ExplorerWindowTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "ExplorerWindowTest.moc"
