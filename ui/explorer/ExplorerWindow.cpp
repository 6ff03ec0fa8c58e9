// SPDX-License-Identifier: MIT
#include "ui/explorer/ExplorerWindow.h"

#include "ui/explorer/ExplorerAccessibility.h"
#include "ui/explorer/ExplorerField.h"
#include "ui/explorer/ExplorerSettings.h"
#include "ui/explorer/ExportPanel.h"
#include "ui/explorer/FieldsPanel.h"
#include "ui/explorer/FiguresTable.h"
#include "ui/explorer/MapPanel.h"
#include "ui/explorer/NoticeLabel.h"
#include "ui/explorer/PinsPanel.h"
#include "ui/explorer/RunChartPanel.h"
#include "ui/explorer/ScenarioPanel.h"
#include "ui/window/PID_regulator.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// pid-trace lies beside the explorer, in the build as in the package.
QString TracePath() {
    // Taken from the program's own folder, not the working directory, so the start folder doesn't
    // matter. Whether the program is there isn't checked here: a missing one surfaces when
    // ExportPanel::SaveLines fails to start it.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pid-trace"));
}

// What a window manager's frame and title bar take at most, beside the window's own size.
constexpr int kFrameRoom = 40;

} // namespace

// Builds the panels over model_, connects them, and only then loads the settings, since
// loadSettings() writes to export_. The Show calls come after loading, so the fields start with
// the restored values.
ExplorerWindow::ExplorerWindow(char32_t separator, QString settingsPath, QWidget* parent)
    : QWidget(parent), model_(separator), settingsPath_(std::move(settingsPath)) {
    InstallExplorerAccessibility();
    setObjectName(QStringLiteral("ExplorerWindow"));
    setWindowTitle(tr("pid-explorer: подбор коэффициентов ПИД-регулятора"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/window-icon.svg")));
    // Made in the order of the screen, which is the order of the Tab key. The chart and the map
    // take what room the window has; the splitter between them lets the user share it out.
    // The process and the scenario share the regulator's column as a second page, so that the
    // window keeps fitting a laptop's screen.
    pages_ = new QTabWidget(this);
    fields_ = new FieldsPanel(model_, pages_);
    scenario_ = new ScenarioPanel(model_, pages_);
    pages_->addTab(fields_, tr("Регулятор"));
    pages_->addTab(scenario_, tr("Процесс и сценарий"));
    // Read once from the regulator's page; the scenario's page gets the same width, whatever it
    // would ask for itself.
    pages_->setFixedWidth(fields_->width() + 12);
    auto* columns = new QSplitter(Qt::Horizontal, this);
    // Dragging the handle can't shrink either side to nothing.
    columns->setChildrenCollapsible(false);
    // A widget made with a QSplitter as its parent joins it at once, in order of creation. So
    // `middle` is index 0 and `right` index 1, which the stretch factors below count on.
    auto* middle = new QWidget(columns);
    chart_ = new RunChartPanel(model_, middle);
    pins_ = new PinsPanel(model_, middle);
    // Takes the chart by reference, so chart_ has to exist by now.
    export_ = new ExportPanel(model_, *chart_, TracePath(), middle);
    auto* right = new QWidget(columns);
    figures_ = new FiguresTable(model_, right);
    map_ = new MapPanel(model_, right);
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->addWidget(chart_, 1);
    middleLayout->addWidget(pins_);
    middleLayout->addWidget(export_);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(figures_);
    rightLayout->addWidget(map_, 1);
    // QSplitter weighs these factors with each side's initial size, so 3 and 2 favour the chart's
    // side without fixing the split at 3:2.
    columns->setStretchFactor(0, 3);
    columns->setStretchFactor(1, 2);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(pages_, 0, Qt::AlignTop);
    layout->addWidget(columns, 1);
    // An edit on any panel comes back through showChanges(), which refreshes the sender along with
    // the others.
    connect(fields_, &FieldsPanel::Changed, this, &ExplorerWindow::showChanges);
    connect(scenario_, &ScenarioPanel::Changed, this, &ExplorerWindow::showChanges);
    connect(map_, &MapPanel::Changed, this, &ExplorerWindow::showChanges);
    // The export panel doesn't watch the map itself; this connection is what enables and disables
    // its map buttons.
    connect(map_, &MapPanel::StateChanged, this, [this] { export_->ShowMapDrawn(map_->Drawn()); });
    connect(pins_, &PinsPanel::PinsChanged, this, &ExplorerWindow::showPins);
    connect(pins_, &PinsPanel::Changed, this, &ExplorerWindow::showChanges);
    // FiguresTable::Show() refreshes the table and returns what the chart is described with, so a
    // new baseline updates both.
    connect(figures_, &FiguresTable::BaselineChanged, this,
            [this] { chart_->Describe(figures_->Show()); });
    // F1 tells the exercise, as the main window's description box does; so does the window's
    // description to a screen reader.
    setAccessibleDescription(Exercise());
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            [this] { QMessageBox::information(this, tr("Задание"), Exercise()); });
    // False without a path, with a damaged file or when the kept geometry isn't taken; the window
    // then gets its size from fitScreen().
    const bool placed = loadSettings();
    showPins();
    if (!placed) {
        fitScreen();
    }
    fields_->Show(ModelChanges::Everything());
    scenario_->Show(ModelChanges::Everything());
    FieldEdit(RegulatorField::Kp)->setFocus(Qt::OtherFocusReason);
}

// The panels go first, while the model they show is still there: the members are gone before
// QWidget's destructor would remove the children.
ExplorerWindow::~ExplorerWindow() {
    // Direct children only: each deletes its own descendants, so a recursive list would hold
    // pointers already freed by the time they were reached. A deleted child also leaves its
    // parent's list, so QWidget's destructor won't delete it again.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

// The window's natural size where the screen has room for it and its frame, else all the room
// the screen has.
void ExplorerWindow::fitScreen() {
    const QSize natural = sizeHint();
    const QScreen* shown = screen();
    const QSize room = shown == nullptr ? natural : shown->availableGeometry().size();
    resize(natural.boundedTo(room));
    // One side too large is enough to maximise. With 1366 pixels of available width, a natural
    // width of 1320 fits (1360 with the frame), while 1340 needs 1380 and maximises the window,
    // though 1340 alone would fit.
    if (natural.width() + kFrameRoom > room.width() ||
        natural.height() + kFrameRoom > room.height()) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

QString ExplorerWindow::Exercise() {
    // A carriage return in the description ends a paragraph; here it becomes a blank line, so
    // "a\rb" is shown as a and b with an empty line between them.
    return Description().replace(QLatin1Char('\r'), QStringLiteral("\n\n"));
}

// Hands the kept state to the model, and the notice and folder to the export panel. The caller
// still has to show the restored state in the panels.
bool ExplorerWindow::loadSettings() {
    if (settingsPath_.isEmpty()) {
        return false;
    }
    LoadedState loaded = LoadState(settingsPath_);
    // A file can read well and still hold a state the model refuses; that counts as damage too and
    // gets the same notice.
    if (loaded.State && !model_.Restore(*loaded.State)) {
        loaded.Problem = DamagedNotice(settingsPath_);
    }
    export_->Status()->ShowMessage(loaded.Problem);
    export_->SetFolder(loaded.Folder);
    // The geometry isn't tried when there was a problem. Without a settings file there is no
    // problem, but the geometry is empty and restoreGeometry() refuses it, so the result is false
    // as well.
    return loaded.Problem.isEmpty() && restoreGeometry(loaded.Geometry);
}

// A failed save doesn't keep the window open: the event goes on to QWidget after the warning.
void ExplorerWindow::closeEvent(QCloseEvent* event) {
    if (!settingsPath_.isEmpty()) {
        if (const std::optional<QString> error =
                SaveState(settingsPath_, model_.Kept(), saveGeometry(), export_->Folder())) {
            // Emitted before the warning, which blocks until the user dismisses it; a listener
            // connected directly hears of the error at once.
            emit SettingsNotSaved(*error);
            QMessageBox::warning(this, windowTitle(), *error);
        }
    }
    QWidget::closeEvent(event);
}

// The chart, the figures and the pins are refreshed only when the run changed; the fields, the
// scenario and the map's state are refreshed on every call. The chart gets its new run before the
// description made from the figures.
void ExplorerWindow::showChanges(const ModelChanges& changes) {
    fields_->Show(changes);
    scenario_->Show(changes);
    if (changes.Run) {
        chart_->ShowRun();
        chart_->Describe(figures_->Show());
        pins_->ShowRun();
    }
    map_->ShowState();
}

// Runs when PinsPanel reports other pins and once from the constructor, for restored ones. The
// figures are shown anew too, and the chart's description with them.
void ExplorerWindow::showPins() {
    chart_->ShowPins();
    pins_->ShowPins();
    chart_->Describe(figures_->Show());
}

TChart* ExplorerWindow::Chart() const {
    return chart_->Chart();
}
// Slot() numbers the inputs: those below kWindowInputCount sit on the regulator's page, the rest
// on the scenario's. The accessors down to RangeNotice() split on the same test, so an input moved
// to the other page needs its slot moved across that bound. The returned widgets belong to the
// panels and die with the window.
ExplorerField* ExplorerWindow::FieldEdit(FieldInput field) const {
    return Slot(field) < kWindowInputCount ? fields_->Edit(field) : scenario_->Edit(field);
}
NoticeLabel* ExplorerWindow::FieldError(FieldInput field) const {
    return Slot(field) < kWindowInputCount ? fields_->Error(field) : scenario_->Error(field);
}
QSlider* ExplorerWindow::Slider(FieldInput field) const {
    return Slot(field) < kWindowInputCount ? fields_->Slider(field) : scenario_->Slider(field);
}
QLineEdit* ExplorerWindow::RangeFrom(FieldInput field) const {
    return Slot(field) < kWindowInputCount ? fields_->RangeFrom(field)
                                           : scenario_->RangeFrom(field);
}
QLineEdit* ExplorerWindow::RangeTo(FieldInput field) const {
    return Slot(field) < kWindowInputCount ? fields_->RangeTo(field) : scenario_->RangeTo(field);
}
NoticeLabel* ExplorerWindow::RangeNotice(FieldInput field) const {
    return Slot(field) < kWindowInputCount ? fields_->RangeNotice(field)
                                           : scenario_->RangeNotice(field);
}
QSpinBox* ExplorerWindow::Presses() const {
    return fields_->Presses();
}
QPushButton* ExplorerWindow::PinButton() const {
    return pins_->PinButton();
}
QCheckBox* ExplorerWindow::PinRegulator() const {
    return pins_->PinRegulator();
}
QListWidget* ExplorerWindow::PinList() const {
    return pins_->PinList();
}
QPushButton* ExplorerWindow::UnpinButton() const {
    return pins_->UnpinButton();
}
QTableWidget* ExplorerWindow::Characteristics() const {
    return figures_->Table();
}
NoticeLabel* ExplorerWindow::RunError() const {
    return chart_->RunError();
}
MapView* ExplorerWindow::Map() const {
    return map_->Map();
}
QPushButton* ExplorerWindow::MapButton() const {
    return map_->MapButton();
}
QPushButton* ExplorerWindow::TuneButton() const {
    return map_->TuneButton();
}
QPushButton* ExplorerWindow::CancelMapButton() const {
    return map_->CancelButton();
}
// The map panel's own notice line, not the one Status() returns, which is the export panel's.
NoticeLabel* ExplorerWindow::MapStatus() const {
    return map_->Status();
}
QSpinBox* ExplorerWindow::MapCount(int side) const {
    return map_->Count(side);
}
NoticeLabel* ExplorerWindow::Status() const {
    return export_->Status();
}
