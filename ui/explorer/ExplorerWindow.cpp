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

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

// pid-trace lies beside the explorer, in the build as in the package.
QString TracePath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pid-trace"));
}

} // namespace

ExplorerWindow::ExplorerWindow(char32_t separator, QString settingsPath, QWidget* parent)
    : QWidget(parent), model_(separator), settingsPath_(std::move(settingsPath)) {
    InstallExplorerAccessibility();
    setObjectName(QStringLiteral("ExplorerWindow"));
    setWindowTitle(tr("pid-explorer: подбор коэффициентов ПИД-регулятора"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/window-icon.svg")));
    // Made in the order of the screen, which is the order of the Tab key.
    fields_ = new FieldsPanel(model_, this);
    chart_ = new RunChartPanel(model_, this);
    pins_ = new PinsPanel(model_, this);
    export_ = new ExportPanel(model_, *chart_, TracePath(), this);
    figures_ = new FiguresTable(model_, this);
    map_ = new MapPanel(model_, this);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(fields_);
    auto* middle = new QVBoxLayout;
    middle->addWidget(chart_);
    middle->addWidget(pins_);
    middle->addWidget(export_);
    middle->addStretch();
    layout->addLayout(middle);
    auto* right = new QVBoxLayout;
    right->addWidget(figures_);
    right->addWidget(map_);
    layout->addLayout(right);
    connect(fields_, &FieldsPanel::Changed, this, &ExplorerWindow::showChanges);
    connect(map_, &MapPanel::Changed, this, &ExplorerWindow::showChanges);
    connect(map_, &MapPanel::StateChanged, this, [this] { export_->ShowMapDrawn(map_->Drawn()); });
    connect(pins_, &PinsPanel::PinsChanged, this, &ExplorerWindow::showPins);
    connect(pins_, &PinsPanel::Changed, this, &ExplorerWindow::showChanges);
    connect(figures_, &FiguresTable::BaselineChanged, this,
            [this] { chart_->Describe(figures_->Show()); });
    loadSettings();
    showPins();
    fields_->Show(ModelChanges::Everything());
    FieldEdit(RegulatorField::Kp)->setFocus(Qt::OtherFocusReason);
}

// The panels go first, while the model they show is still there: the members are gone before
// QWidget's destructor would remove the children.
ExplorerWindow::~ExplorerWindow() {
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void ExplorerWindow::loadSettings() {
    if (settingsPath_.isEmpty()) {
        return;
    }
    LoadedState loaded = LoadState(settingsPath_);
    if (loaded.State && !model_.Restore(*loaded.State)) {
        loaded.Problem = DamagedNotice(settingsPath_);
    }
    export_->Status()->ShowMessage(loaded.Problem);
    if (loaded.Problem.isEmpty()) {
        restoreGeometry(loaded.Geometry);
    }
}

void ExplorerWindow::closeEvent(QCloseEvent* event) {
    if (!settingsPath_.isEmpty()) {
        if (const std::optional<QString> error =
                SaveState(settingsPath_, model_.Kept(), saveGeometry())) {
            emit SettingsNotSaved(*error);
            QMessageBox::warning(this, windowTitle(), *error);
        }
    }
    QWidget::closeEvent(event);
}

void ExplorerWindow::showChanges(const ModelChanges& changes) {
    fields_->Show(changes);
    if (changes.Run) {
        chart_->ShowRun();
        chart_->Describe(figures_->Show());
        pins_->ShowRun();
    }
    map_->ShowState();
}

void ExplorerWindow::showPins() {
    chart_->ShowPins();
    pins_->ShowPins();
    chart_->Describe(figures_->Show());
}

TChart* ExplorerWindow::Chart() const {
    return chart_->Chart();
}
ExplorerField* ExplorerWindow::FieldEdit(RegulatorField field) const {
    return fields_->Edit(field);
}
NoticeLabel* ExplorerWindow::FieldError(RegulatorField field) const {
    return fields_->Error(field);
}
QSlider* ExplorerWindow::Slider(RegulatorField field) const {
    return fields_->Slider(field);
}
QLineEdit* ExplorerWindow::RangeFrom(RegulatorField field) const {
    return fields_->RangeFrom(field);
}
QLineEdit* ExplorerWindow::RangeTo(RegulatorField field) const {
    return fields_->RangeTo(field);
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
NoticeLabel* ExplorerWindow::MapStatus() const {
    return map_->Status();
}
QSpinBox* ExplorerWindow::MapCount(int side) const {
    return map_->Count(side);
}
NoticeLabel* ExplorerWindow::Status() const {
    return export_->Status();
}
