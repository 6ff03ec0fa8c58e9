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

    // A field's slider with its range's two edits, and the range's error on the line below,
    // added to a panel's grid; `changed` hears what each move or range edit changed.
    struct SliderRow {
        GainSlider* Slider = nullptr;
        QLineEdit* From = nullptr;
        QLineEdit* To = nullptr;
        NoticeLabel* RangeError = nullptr;
    };
    static SliderRow AddSliderRow(QWidget& owner, QGridLayout& panel, ExplorerModel& model,
                                  FieldInput field, const QString& name,
                                  std::function<void(const ModelChanges&)> changed);
    // Shows the field's range, slider position and value as the model has them; `read` is
    // whether the run reads the field, without which the row is disabled.
    static void ShowSlider(const ExplorerModel& model, FieldInput field, const SliderRow& row,
                           const QString& fieldText, bool read);

    // The caption of a field with its mnemonic (the main window's label text for its fields), in
    // the user's language.
    static QString Caption(FieldInput field);

    ExplorerField* Edit(FieldInput field) const { return rowOf(field).Edit; }
    NoticeLabel* Error(FieldInput field) const { return rowOf(field).Error; }
    QSlider* Slider(FieldInput field) const { return rowOf(field).Slider; }
    QLineEdit* RangeFrom(FieldInput field) const { return rowOf(field).From; }
    QLineEdit* RangeTo(FieldInput field) const { return rowOf(field).To; }
    // The range's error, or the notice that the field's value lies beyond the slider.
    NoticeLabel* RangeNotice(FieldInput field) const { return rowOf(field).RangeError; }
    QSpinBox* Presses() const { return presses_; }

    void Show(const ModelChanges& changes);

signals:
    // The user changed the model through the panel.
    void Changed(const ModelChanges& changes);

private:
    struct FieldRow : TextRow, SliderRow {};

    const FieldRow& rowOf(FieldInput field) const { return rows_[Slot(field)]; }
    void makeFieldRow(QGridLayout& panel, FieldInput field);
    void makePresses(QGridLayout& panel);
    void showField(FieldInput field, bool text);

    ExplorerModel& model_;
    std::array<FieldRow, kFieldInputCount> rows_{};
    QSpinBox* presses_ = nullptr;
};
