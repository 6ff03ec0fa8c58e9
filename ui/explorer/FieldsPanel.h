// SPDX-License-Identifier: MIT
#pragma once

#include "explorer/ExplorerModel.h"
#include "ui/explorer/GainSlider.h"

#include <QGroupBox>

#include <array>
#include <functional>

class ExplorerField;
class NoticeLabel;
class QLabel;
class QLineEdit;
class QSlider;
class QGridLayout;
class QSpinBox;

// The regulator's fields, each with its error, the sliders with their ranges, and the number
// of presses: what the user types or slides goes to the model, and the panel shows what the
// model says changed. Each error has its line kept free, so no control moves when one appears.
class FieldsPanel final : public QGroupBox {
    Q_OBJECT
public:
    FieldsPanel(ExplorerModel& model, QWidget* parent);
    // A field still taking over an edit while it goes tells no one.
    ~FieldsPanel() override;

    // A field's caption, its edit and its error on the line below, added to a panel's grid;
    // `edited` hears each whole text the user gives the field.
    struct TextRow {
        QLabel* Caption = nullptr;
        ExplorerField* Edit = nullptr;
        NoticeLabel* Error = nullptr;
    };
    static TextRow AddTextRow(QWidget& owner, QGridLayout& panel, FieldInput field,
                              std::function<void(const QString&)> edited);

    // The caption of a field with its mnemonic (the main window's label text for its fields), in
    // the user's language.
    static QString Caption(FieldInput field);

    ExplorerField* Edit(FieldInput field) const { return rowOf(field).Edit; }
    NoticeLabel* Error(FieldInput field) const { return rowOf(field).Error; }
    QSlider* Slider(RegulatorField field) const { return rowOf(InputOf(field)).Slider; }
    QLineEdit* RangeFrom(RegulatorField field) const { return rowOf(InputOf(field)).From; }
    QLineEdit* RangeTo(RegulatorField field) const { return rowOf(InputOf(field)).To; }
    // The range's error, or the notice that the field's value lies beyond the slider.
    NoticeLabel* RangeNotice(RegulatorField field) const {
        return rowOf(InputOf(field)).RangeError;
    }
    QSpinBox* Presses() const { return presses_; }

    void Show(const ModelChanges& changes);

signals:
    // The user changed the model through the panel.
    void Changed(const ModelChanges& changes);

private:
    struct FieldRow : TextRow {
        GainSlider* Slider = nullptr;
        QLineEdit* From = nullptr;
        QLineEdit* To = nullptr;
        NoticeLabel* RangeError = nullptr;
    };

    const FieldRow& rowOf(FieldInput field) const { return rows_[Slot(field)]; }
    void makeFieldRow(QGridLayout& panel, FieldInput field);
    void makeSliderRow(QGridLayout& panel, RegulatorField field);
    void makePresses(QGridLayout& panel);
    void showField(FieldInput field, bool text);
    void showSlider(RegulatorField field);

    ExplorerModel& model_;
    std::array<FieldRow, kFieldInputCount> rows_{};
    QSpinBox* presses_ = nullptr;
};
