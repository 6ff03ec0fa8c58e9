// SPDX-License-Identifier: MIT
#pragma once

#include "explorer/ExplorerModel.h"

#include <QGroupBox>

class QComboBox;
class QTableWidget;

// The step-response figures of the shown run, each marked where it got worse than in the
// baseline (the run shown before, or a chosen pin), and beside them each pin's figures.
class FiguresTable final : public QGroupBox {
    Q_OBJECT
public:
    FiguresTable(ExplorerModel& model, QWidget* parent);

    // The caption of a characteristic, as its row shows it.
    static QString Caption(Characteristic figure);

    QTableWidget* Table() const { return table_; }
    // What «хуже» compares with: the run before, then each pin.
    QComboBox* BaselineBox() const { return baseline_; }
    // Fills the rows and the pins' columns from the model; gives the figures as a screen reader
    // is told them.
    QString Show();

signals:
    // Another baseline was chosen; the figures are shown anew.
    void BaselineChanged();

private:
    void showBaselines();
    void showPinColumns();

    ExplorerModel& model_;
    QComboBox* baseline_ = nullptr;
    QTableWidget* table_ = nullptr;
};
