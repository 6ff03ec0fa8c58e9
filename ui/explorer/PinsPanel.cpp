// SPDX-License-Identifier: MIT
#include "ui/explorer/PinsPanel.h"

#include "ui/explorer/ExplorerText.h"
#include "ui/explorer/RunChartPanel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

// Offers the model's pins as a list with buttons to add, remove and restore them. The model owns
// the pins, and a list item carries only its pin's Id, by which the buttons call the model. The
// panel does not refresh itself after a change: it emits a signal, and the list stays as it was
// until ShowPins is called. ShowPins also renews the pin button through ShowRun, which can be
// called alone when only the shown run changes.
PinsPanel::PinsPanel(ExplorerModel& model, QWidget* parent)
    : QGroupBox(tr("Закреплённые кривые"), parent), model_(model) {
    auto* layout = new QGridLayout(this);
    pinButton_ = new QPushButton(tr("&Закрепить выход"), this);
    pinButton_->setAccessibleName(Spoken(pinButton_->text()));
    pinRegulator_ = new QCheckBox(tr("и &сигнал регулятора"), this);
    pinRegulator_->setAccessibleName(Spoken(pinRegulator_->text()));
    // Made in the order of the screen, which is the order of the Tab key.
    unpinButton_ = new QPushButton(tr("&Убрать"), this);
    unpinButton_->setAccessibleName(Spoken(unpinButton_->text()));
    restoreButton_ = new QPushButton(tr("&Вернуть"), this);
    restoreButton_->setAccessibleName(Spoken(restoreButton_->text()));
    restoreButton_->setToolTip(tr("Показывает запуск выбранной кривой снова, с её полями"));
    pinList_ = new QListWidget(this);
    pinList_->setAccessibleName(Spoken(title()));
    pinList_->setMaximumHeight(90);
    connect(pinButton_, &QPushButton::clicked, this, &PinsPanel::pinShown);
    connect(unpinButton_, &QPushButton::clicked, this, &PinsPanel::unpinSelected);
    connect(restoreButton_, &QPushButton::clicked, this, &PinsPanel::restoreSelected);
    connect(pinList_, &QListWidget::itemActivated, this, &PinsPanel::restoreSelected);
    layout->addWidget(pinButton_, 0, 0);
    layout->addWidget(pinRegulator_, 0, 1);
    layout->addWidget(pinList_, 1, 0, 1, 4);
    layout->addWidget(unpinButton_, 0, 2);
    layout->addWidget(restoreButton_, 0, 3);
}

void PinsPanel::ShowPins() {
    // Clearing also drops the current item, so after a rebuild nothing of the old selection is
    // left to act on.
    pinList_->clear();
    for (const Pin& pin : model_.Pins()) {
        QPixmap swatch(12, 12);
        swatch.fill(RunChartPanel::PinColour(pin));
        // The label is filled in last, so that a "%1" inside it is not taken for a place to fill.
        auto* item = new QListWidgetItem(
            QIcon(swatch), tr("№%1: %2").arg(PinNumber(model_, pin)).arg(FromUtf8(pin.Label)),
            pinList_);
        // The Id, not the number shown, since numbers shift when an earlier pin goes.
        item->setData(Qt::UserRole, pin.Id);
        item->setToolTip(item->text());
    }
    unpinButton_->setEnabled(!model_.Pins().empty());
    restoreButton_->setEnabled(!model_.Pins().empty());
    ShowRun();
}

// Counts from 1 by position: among the Ids 4, 7, 9 the pin 7 is number 2, and number 1 once 4 is
// removed. The pin must be one of the model's, as a missing one would get the size plus 1.
int PinsPanel::PinNumber(const ExplorerModel& model, const Pin& pin) {
    const auto& pins = model.Pins();
    return static_cast<int>(std::find_if(pins.begin(), pins.end(),
                                         [&pin](const Pin& kept) { return kept.Id == pin.Id; }) -
                            pins.begin()) +
           1;
}

void PinsPanel::ShowRun() {
    const bool pinned = model_.ShownIsPinned();
    // Pinning needs a free place, a run not pinned yet and an output curve to keep.
    pinButton_->setEnabled(
        model_.Pins().size() < kMaxPins && !pinned &&
        model_.Shown().Series[static_cast<std::size_t>(SeriesIndex::Output)].has_value());
    pinButton_->setToolTip(pinned ? tr("Этот запуск уже закреплён") : QString());
    pinButton_->setAccessibleDescription(pinButton_->toolTip());
}

void PinsPanel::pinShown() {
    // The model may decline, and then nothing is announced.
    if (model_.PinShown(pinRegulator_->isChecked())) {
        emit PinsChanged();
    }
}

void PinsPanel::unpinSelected() {
    const QListWidgetItem* item = pinList_->currentItem();
    // The button can be enabled with no current item, as it depends only on there being pins.
    if (item != nullptr) {
        model_.Unpin(item->data(Qt::UserRole).toInt());
        emit PinsChanged();
    }
}

// Serves both the button and the activation of a list item, which is the current one by then.
void PinsPanel::restoreSelected() {
    const QListWidgetItem* item = pinList_->currentItem();
    if (item != nullptr) {
        emit Changed(model_.RestorePin(item->data(Qt::UserRole).toInt()));
    }
}
