// SPDX-License-Identifier: MIT
#pragma once

#include "explorer/ExplorerModel.h"

#include <QGroupBox>

class QTableWidget;

// The step-response figures of the shown run, each marked where it got worse than in the run
// shown before.
class FiguresTable final : public QGroupBox {
    Q_OBJECT
public:
    FiguresTable(const ExplorerModel& model, QWidget* parent);

    // The caption of a characteristic, as its row shows it.
    static QString Caption(Characteristic figure);

    QTableWidget* Table() const { return table_; }
    // Fills the rows from the model; gives the figures as a screen reader is told them.
    QString Show();

private:
    const ExplorerModel& model_;
    QTableWidget* table_ = nullptr;
};
