// SPDX-License-Identifier: MIT
#pragma once

#include "explorer/ExplorerModel.h"
#include "ui/explorer/GainSlider.h"

#include <QGroupBox>

#include <array>

class ExplorerField;
class NoticeLabel;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class QVBoxLayout;

// The regulator's fields, each with its error, the sliders with their ranges, and the number
// of presses: what the user types or slides goes to the model, and the panel shows what the
// model says changed.
class FieldsPanel final : public QGroupBox {
    Q_OBJECT
public:
    FieldsPanel(ExplorerModel& model, QWidget* parent);
    // A field still taking over an edit while it goes tells no one.
    ~FieldsPanel() override;

    // The caption of a field with its mnemonic, the main window's label text.
    static QString Caption(RegulatorField field);

    ExplorerField* Edit(RegulatorField field) const { return rowOf(field).Edit; }
    NoticeLabel* Error(RegulatorField field) const { return rowOf(field).Error; }
    QSlider* Slider(RegulatorField field) const { return rowOf(field).Slider; }
    QLineEdit* RangeFrom(RegulatorField field) const { return rowOf(field).From; }
    QLineEdit* RangeTo(RegulatorField field) const { return rowOf(field).To; }
    QSpinBox* Presses() const { return presses_; }

    void Show(const ModelChanges& changes);

signals:
    // The user changed the model through the panel.
    void Changed(const ModelChanges& changes);

private:
    struct FieldRow {
        QLabel* Caption = nullptr;
        ExplorerField* Edit = nullptr;
        NoticeLabel* Error = nullptr;
        GainSlider* Slider = nullptr;
        QLineEdit* From = nullptr;
        QLineEdit* To = nullptr;
        NoticeLabel* RangeError = nullptr;
    };

    const FieldRow& rowOf(RegulatorField field) const {
        return rows_[static_cast<std::size_t>(field)];
    }
    void makeFieldRow(QVBoxLayout& panel, RegulatorField field);
    void makeSliderRow(QVBoxLayout& panel, RegulatorField field);
    void makePresses(QVBoxLayout& panel);
    void showField(RegulatorField field, bool text);

    ExplorerModel& model_;
    std::array<FieldRow, kFieldTexts.size()> rows_{};
    QSpinBox* presses_ = nullptr;
};
