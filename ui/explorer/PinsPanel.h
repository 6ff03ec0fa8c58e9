// SPDX-License-Identifier: MIT
#pragma once

#include "explorer/ExplorerModel.h"

#include <QGroupBox>

class QCheckBox;
class QListWidget;
class QPushButton;

// The pinned curves: keep the shown output (with the regulator signal, when checked), once for
// each run; show a kept one's run again, or take it away.
class PinsPanel final : public QGroupBox {
    Q_OBJECT
public:
    PinsPanel(ExplorerModel& model, QWidget* parent);

    QPushButton* PinButton() const { return pinButton_; }
    QCheckBox* PinRegulator() const { return pinRegulator_; }
    QListWidget* PinList() const { return pinList_; }
    QPushButton* UnpinButton() const { return unpinButton_; }
    QPushButton* RestoreButton() const { return restoreButton_; }

    // A pin's number, as the list and the figures' columns show it: its place among the pins.
    static int PinNumber(const ExplorerModel& model, const Pin& pin);

    // The list of the model's pins.
    void ShowPins();
    // Whether the shown run can be pinned.
    void ShowRun();

signals:
    void PinsChanged();
    // A pin's run is shown again.
    void Changed(const ModelChanges& changes);

private:
    void pinShown();
    void unpinSelected();
    void restoreSelected();

    ExplorerModel& model_;
    QPushButton* pinButton_ = nullptr;
    QCheckBox* pinRegulator_ = nullptr;
    QListWidget* pinList_ = nullptr;
    QPushButton* unpinButton_ = nullptr;
    QPushButton* restoreButton_ = nullptr;
};
