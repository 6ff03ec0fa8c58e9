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
// its parameters (those it does not read disabled, their sliders too), the load disturbance, the
// setpoint step and the measurement noise: what the user chooses, types or slides goes to the
// model, and the panel shows what the model says changed. Each error has its line kept free, as
// in the regulator's panel.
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
    // The slider of a field that has one (HasSlider), with its range.
    QSlider* Slider(FieldInput field) const { return sliderOf(field).Slider; }
    QLineEdit* RangeFrom(FieldInput field) const { return sliderOf(field).From; }
    QLineEdit* RangeTo(FieldInput field) const { return sliderOf(field).To; }
    NoticeLabel* RangeNotice(FieldInput field) const { return sliderOf(field).RangeError; }

    void Show(const ModelChanges& changes);

signals:
    void Changed(const ModelChanges& changes);

private:
    using FieldRow = FieldsPanel::TextRow;
    using SliderRow = FieldsPanel::SliderRow;

    const FieldRow& rowOf(FieldInput field) const;
    const SliderRow& sliderOf(FieldInput field) const;
    void makeFieldRow(QGridLayout& panel, FieldInput field);
    void showProcess();

    ExplorerModel& model_;
    QComboBox* chooser_ = nullptr;
    QLabel* equation_ = nullptr;
    std::array<FieldRow, kScenarioFields.size()> rows_{};
    // By the field's row; empty where the field has no slider.
    std::array<SliderRow, kScenarioFields.size()> sliders_{};
};
