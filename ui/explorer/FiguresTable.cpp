// SPDX-License-Identifier: MIT
#include "ui/explorer/FiguresTable.h"

#include "explorer/ExplorerCaptions.h"

#include "ui/explorer/ExplorerText.h"
#include "ui/explorer/PinsPanel.h"
#include "ui/explorer/RunChartPanel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The columns before the pins': the caption, the shown run's value, the comparison.
constexpr int kOwnColumns = 3;
constexpr int kPinColumnWidth = 110;

} // namespace

FiguresTable::FiguresTable(ExplorerModel& model, QWidget* parent)
    : QGroupBox(tr("Показатели переходного процесса"), parent), model_(model) {
    auto* layout = new QVBoxLayout(this);
    auto* baselineLine = new QHBoxLayout;
    auto* baselineCaption = new QLabel(tr("«хуже» — &чем:"), this);
    baseline_ = new QComboBox(this);
    baseline_->setAccessibleName(Spoken(baselineCaption->text()));
    baselineCaption->setBuddy(baseline_);
    baselineLine->addWidget(baselineCaption);
    baselineLine->addWidget(baseline_, 1);
    layout->addLayout(baselineLine);
    connect(baseline_, &QComboBox::currentIndexChanged, this, [this] {
        // The first item carries no data, so its QVariant is invalid and becomes nullopt, the run
        // shown before; each other item carries its pin's Id.
        const QVariant pin = baseline_->currentData();
        model_.SetBaseline(pin.isValid() ? std::optional<int>(pin.toInt()) : std::nullopt);
        emit BaselineChanged();
    });
    table_ = new QTableWidget(static_cast<int>(kCharacteristicCount), 3, this);
    table_->setAccessibleName(Spoken(title()));
    table_->setHorizontalHeaderLabels({tr("Показатель"), tr("Значение"), tr("Сравнение")});
    table_->verticalHeader()->hide();
    // Rows close together, so the table with its pins' scroll bar and the load's rows still fits a
    // laptop's screen.
    table_->verticalHeader()->setMinimumSectionSize(fontMetrics().height() + 1);
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 1);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    // Tab leaves the table for the next control: its cells are read, not visited.
    table_->setTabKeyNavigation(false);
    // A row's number is the Characteristic's own value, and Show and showPinColumns find their
    // rows by it. The items are made once here, so Show can set texts and colours without checking
    // for a null item.
    for (int row = 0; row < static_cast<int>(kCharacteristicCount); ++row) {
        table_->setItem(row, 0, new QTableWidgetItem(Caption(static_cast<Characteristic>(row))));
        table_->setItem(row, 1, new QTableWidgetItem);
        table_->setItem(row, 2, new QTableWidgetItem);
    }
    table_->resizeColumnToContents(0);
    table_->setColumnWidth(1, 120);
    // The cells of this column are still empty, so its width comes from the heading.
    table_->resizeColumnToContents(2);
    // The minimum covers the three own columns and a small margin; the pins' columns are left out
    // and reached by scrolling.
    table_->setMinimumWidth(table_->columnWidth(0) + 120 + table_->columnWidth(2) + 8);
    // Every row shows at once: the figures are read together. The pins' columns scroll.
    table_->setFixedHeight(table_->horizontalHeader()->sizeHint().height() +
                           table_->verticalHeader()->length() + 2 * table_->frameWidth() +
                           table_->horizontalScrollBar()->sizeHint().height());
    // The bar's height is already part of the fixed height, so it covers no row when the pins'
    // columns make it appear.
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(table_);
}

QString FiguresTable::Caption(Characteristic figure) {
    return QCoreApplication::translate(kFigureCaptionContext, FigureCaption(figure).data());
}

void FiguresTable::showBaselines() {
    // Clearing and refilling the box moves its current index. Unblocked, the handler would set the
    // model's baseline to none before the choice is read back below, and would emit
    // BaselineChanged.
    const QSignalBlocker quiet(baseline_);
    baseline_->clear();
    baseline_->addItem(tr("предыдущий запуск"));
    for (const Pin& pin : model_.Pins()) {
        baseline_->addItem(tr("закреплённая №%1").arg(PinsPanel::PinNumber(model_, pin)), pin.Id);
    }
    // With pins of Ids 4 and 7 and a baseline of 7, findData gives index 2, after the run before
    // at 0 and pin 4 at 1. An Id no longer in the list gives -1, which the next line turns into 0,
    // the run before.
    const int chosen = model_.Baseline() ? baseline_->findData(*model_.Baseline()) : 0;
    baseline_->setCurrentIndex(std::max(chosen, 0));
}

void FiguresTable::showPinColumns() {
    const std::vector<Pin>& pins = model_.Pins();
    // Two pins make five columns, the pins in 3 and 4. Lowering the count deletes the items of the
    // columns cut off, so a removed pin leaves no column behind.
    table_->setColumnCount(kOwnColumns + static_cast<int>(pins.size()));
    for (std::size_t index = 0; index < pins.size(); ++index) {
        const Pin& pin = pins[index];
        const int column = kOwnColumns + static_cast<int>(index);
        QPixmap swatch(12, 12);
        swatch.fill(RunChartPanel::PinColour(pin));
        auto* header =
            new QTableWidgetItem(QIcon(swatch), tr("№%1").arg(PinsPanel::PinNumber(model_, pin)));
        header->setToolTip(FromUtf8(pin.Label));
        table_->setHorizontalHeaderItem(column, header);
        table_->setColumnWidth(column, kPinColumnWidth);
        const std::vector<CharacteristicRow> figures = model_.Characteristics(pin);
        for (const CharacteristicRow& figure : figures) {
            // The table owns the items given to it and deletes the one a new item replaces, so
            // refilling a pin's column leaks nothing.
            table_->setItem(static_cast<int>(figure.Figure), column,
                            new QTableWidgetItem(FromUtf8(figure.Value)));
        }
    }
}

// Rebuilds the baseline list and the pins' columns before the shown run's own, and can be called
// again after any change of the model. The returned text joins the figures with semicolons, in the
// order the model gives them.
QString FiguresTable::Show() {
    showBaselines();
    showPinColumns();
    QStringList spoken;
    const QColor worseColour(176, 0, 0);
    const std::vector<CharacteristicRow> figures = model_.Characteristics();
    // The load's rows come last, shown only where the run has a load.
    for (int row = 0; row < static_cast<int>(kCharacteristicCount); ++row) {
        // For n figures rows 0 to n - 1 stay visible, which fits only while the figures left out
        // are the last values of Characteristic.
        table_->setRowHidden(row, row >= static_cast<int>(figures.size()));
    }
    for (const CharacteristicRow& figure : figures) {
        const int row = static_cast<int>(figure.Figure);
        const QString value = FromUtf8(figure.Value);
        table_->item(row, 1)->setText(value);
        table_->item(row, 2)->setText(figure.Worse ? tr("хуже") : QString());
        // The normal colour is set as well as the red one, so a row that was worse in an earlier
        // run does not stay red.
        const QBrush brush = figure.Worse ? QBrush(worseColour) : palette().text();
        for (int column = 0; column < 3; ++column) {
            table_->item(row, column)->setForeground(brush);
        }
        // Colour is not heard, so the word for worse is added to the spoken text in brackets.
        spoken << Caption(figure.Figure) + QStringLiteral(": ") + value +
                      (figure.Worse ? QStringLiteral(" (") + tr("хуже") + QLatin1Char(')')
                                    : QString());
    }
    return spoken.join(QStringLiteral("; "));
}
