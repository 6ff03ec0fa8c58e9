// SPDX-License-Identifier: MIT
#pragma once

#include "explorer/ExplorerModel.h"

#include <QGroupBox>

class QCheckBox;
class QListWidget;
class QPushButton;

// The pinned curves: keep the shown output (with the regulator signal, when checked), and take
// a kept one away again.
class PinsPanel final : public QGroupBox {
    Q_OBJECT
public:
    PinsPanel(ExplorerModel& model, QWidget* parent);

    QPushButton* PinButton() const { return pinButton_; }
    QCheckBox* PinRegulator() const { return pinRegulator_; }
    QListWidget* PinList() const { return pinList_; }
    QPushButton* UnpinButton() const { return unpinButton_; }

    // The list of the model's pins.
    void ShowPins();
    // Whether the shown run can be pinned.
    void ShowRun();

signals:
    void PinsChanged();

private:
    void pinShown();
    void unpinSelected();

    ExplorerModel& model_;
    QPushButton* pinButton_ = nullptr;
    QCheckBox* pinRegulator_ = nullptr;
    QListWidget* pinList_ = nullptr;
    QPushButton* unpinButton_ = nullptr;
};
