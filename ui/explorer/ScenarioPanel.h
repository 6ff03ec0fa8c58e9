// SPDX-License-Identifier: MIT
#pragma once

#include "explorer/ExplorerModel.h"
#include "ui/explorer/FieldsPanel.h"

#include <QWidget>

#include <array>

class ExplorerField;
class NoticeLabel;
class QComboBox;
class QGridLayout;
class QLabel;

// The process the loop closes around, chosen from the list with its difference equation shown,
// its parameters (those it does not read disabled), the load disturbance and the setpoint step:
// what the user chooses or types goes to the model, and the panel shows what the model says
// changed. Each error has its line kept free, as in the regulator's panel.
class ScenarioPanel final : public QWidget {
    Q_OBJECT
public:
    ScenarioPanel(ExplorerModel& model, QWidget* parent);
    // A field still taking over an edit while it goes tells no one.
    ~ScenarioPanel() override;

    QComboBox* Chooser() const { return chooser_; }
    QLabel* Equation() const { return equation_; }
    ExplorerField* Edit(FieldInput field) const { return rowOf(field).Edit; }
    NoticeLabel* Error(FieldInput field) const { return rowOf(field).Error; }

    void Show(const ModelChanges& changes);

signals:
    void Changed(const ModelChanges& changes);

private:
    using FieldRow = FieldsPanel::TextRow;

    const FieldRow& rowOf(FieldInput field) const;
    void makeFieldRow(QGridLayout& panel, FieldInput field);
    void showProcess();

    ExplorerModel& model_;
    QComboBox* chooser_ = nullptr;
    QLabel* equation_ = nullptr;
    std::array<FieldRow, kScenarioFields.size()> rows_{};
};
