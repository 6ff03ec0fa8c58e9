// SPDX-License-Identifier: MIT
#include "ui/explorer/FiguresTable.h"

#include "ui/explorer/ExplorerText.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

FiguresTable::FiguresTable(const ExplorerModel& model, QWidget* parent)
    : QGroupBox(tr("Показатели переходного процесса"), parent), model_(model) {
    auto* layout = new QVBoxLayout(this);
    table_ = new QTableWidget(static_cast<int>(kCharacteristicCount), 3, this);
    table_->setAccessibleName(Spoken(title()));
    table_->setHorizontalHeaderLabels({tr("Показатель"), tr("Значение"), tr("Сравнение")});
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    // Tab leaves the table for the next control: its cells are read, not visited.
    table_->setTabKeyNavigation(false);
    for (int row = 0; row < static_cast<int>(kCharacteristicCount); ++row) {
        table_->setItem(row, 0, new QTableWidgetItem(Caption(static_cast<Characteristic>(row))));
        table_->setItem(row, 1, new QTableWidgetItem);
        table_->setItem(row, 2, new QTableWidgetItem);
    }
    table_->resizeColumnToContents(0);
    table_->setColumnWidth(1, 120);
    table_->setColumnWidth(2, 44);
    table_->setMinimumWidth(table_->columnWidth(0) + 120 + 44 + 8);
    // Every row shows at once: the figures are read together.
    table_->setFixedHeight(table_->horizontalHeader()->sizeHint().height() +
                           table_->verticalHeader()->length() + 2 * table_->frameWidth());
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(table_);
}

QString FiguresTable::Caption(Characteristic figure) {
    switch (figure) {
    case Characteristic::Steps:
        return tr("Выполнено шагов");
    case Characteristic::RiseTime:
        return tr("Время нарастания, с");
    case Characteristic::PeakTime:
        return tr("Время пика, с");
    case Characteristic::Overshoot:
        return tr("Перерегулирование");
    case Characteristic::OvershootPct:
        return tr("Перерегулирование, %");
    case Characteristic::SettlingTime:
        return tr("Время установления, с");
    case Characteristic::SteadyStateError:
        return tr("Установившаяся ошибка");
    case Characteristic::FinalError:
        return tr("Остаточная ошибка");
    case Characteristic::Iae:
        return tr("IAE, T·Σ|e|");
    case Characteristic::Ise:
        return tr("ISE, T·Σe²");
    case Characteristic::Itae:
        return tr("ITAE, T·Σ kT·|e|");
    case Characteristic::SaturatedSteps:
        return tr("Шагов в насыщении");
    case Characteristic::BandSteps:
        return tr("Шагов в полосе ошибки");
    }
    return {};
}

QString FiguresTable::Show() {
    QStringList spoken;
    const QColor worseColour(176, 0, 0);
    for (const CharacteristicRow& figure : model_.Characteristics()) {
        const int row = static_cast<int>(figure.Figure);
        const QString value = FromUtf8(figure.Value);
        table_->item(row, 1)->setText(value);
        table_->item(row, 2)->setText(figure.Worse ? tr("хуже") : QString());
        const QBrush brush = figure.Worse ? QBrush(worseColour) : palette().text();
        for (int column = 0; column < 3; ++column) {
            table_->item(row, column)->setForeground(brush);
        }
        spoken << Caption(figure.Figure) + QStringLiteral(": ") + value +
                      (figure.Worse ? QStringLiteral(" (") + tr("хуже") + QLatin1Char(')')
                                    : QString());
    }
    return spoken.join(QStringLiteral("; "));
}
