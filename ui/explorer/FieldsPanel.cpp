// SPDX-License-Identifier: MIT
#include "ui/explorer/FieldsPanel.h"

#include "simulation/Exceptions.h"
#include "simulation/ExtendedFloat.h"
#include "text/NumberText.h"
#include "ui/explorer/ExplorerField.h"
#include "ui/explorer/ExplorerText.h"
#include "ui/explorer/GainSlider.h"
#include "ui/explorer/NoticeLabel.h"
#include "ui/window/ReportBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The fields top to bottom, which is also the order of the Tab key.
constexpr std::array<RegulatorField, kFieldTexts.size()> kScreenOrder{
    RegulatorField::Kp,       RegulatorField::Ki,          RegulatorField::Kd,
    RegulatorField::Setpoint, RegulatorField::OutputBound, RegulatorField::ErrorMax,
    RegulatorField::ErrorMin};

// The characters of a field's text a screen reader is told as its slider's value.
constexpr qsizetype kSpokenCharacters = 60;

bool HasSlider(RegulatorField field) {
    return std::find(kSliderFields.begin(), kSliderFields.end(), field) != kSliderFields.end();
}

void ShowError(NoticeLabel& label, const std::optional<std::string>& error) {
    label.ShowMessage(error ? FromUtf8(*error) : QString());
}

// Sets a range's text only when it differs, so the caret of one being typed in stays where it is.
void SetTextKeepingCaret(QLineEdit& edit, const QString& text) {
    if (edit.text() != text) {
        edit.setText(text);
    }
}

// The value of a field's text as the run reads it, none when it cannot.
std::optional<double> ValueOf(const std::string& text, char32_t separator) {
    try {
        return StoreDouble(ParseNumber(text, separator));
    } catch (const Exception&) {
        return std::nullopt;
    }
}

} // namespace

FieldsPanel::FieldsPanel(ExplorerModel& model, QWidget* parent)
    : QGroupBox(tr("Параметры регулятора"), parent), model_(model) {
    auto* panel = new QVBoxLayout(this);
    for (const RegulatorField field : kScreenOrder) {
        makeFieldRow(*panel, field);
        if (HasSlider(field)) {
            makeSliderRow(*panel, field);
        }
    }
    makePresses(*panel);
    panel->addStretch();
    setFixedWidth(230);
}

FieldsPanel::~FieldsPanel() {
    for (const FieldRow& row : rows_) {
        row.Edit->blockSignals(true);
    }
}

QString FieldsPanel::Caption(RegulatorField field) {
    switch (field) {
    case RegulatorField::Kp:
        return tr("К &пропорц.");
    case RegulatorField::Ki:
        return tr("К &интегр.");
    case RegulatorField::Kd:
        return tr("К &диферен.");
    case RegulatorField::Setpoint:
        return tr("&Входное воздействие");
    case RegulatorField::OutputBound:
        return tr("Вы&ход начальный");
    case RegulatorField::ErrorMax:
        return tr("Error_m&ax:");
    case RegulatorField::ErrorMin:
        return tr("Error_m&in:");
    }
    return {};
}

void FieldsPanel::makeFieldRow(QVBoxLayout& panel, RegulatorField field) {
    FieldRow& row = rows_[static_cast<std::size_t>(field)];
    row.Caption = new QLabel(Caption(field), this);
    row.Edit = new ExplorerField(this);
    row.Edit->setObjectName(FromUtf8(std::string(FieldTextOf(field).Name)));
    row.Edit->setAccessibleName(Spoken(row.Caption->text()));
    row.Caption->setBuddy(row.Edit);
    row.Error = new NoticeLabel(NoticeLabel::Kind::Error, this);
    connect(row.Edit, &ExplorerField::Edited, this, [this, field](const QString& text) {
        emit Changed(model_.SetText(field, ToUtf8(text)));
    });
    panel.addWidget(row.Caption);
    panel.addWidget(row.Edit);
    panel.addWidget(row.Error);
}

void FieldsPanel::makeSliderRow(QVBoxLayout& panel, RegulatorField field) {
    FieldRow& row = rows_[static_cast<std::size_t>(field)];
    const QString name = Spoken(row.Caption->text());
    row.Slider = new GainSlider(this);
    row.Slider->setRange(0, kSliderSteps);
    row.Slider->setSingleStep(kSliderSteps / 100);
    row.Slider->setPageStep(kSliderSteps / 10);
    row.Slider->setAccessibleName(name);
    connect(row.Slider, &QSlider::valueChanged, this,
            [this, field](int position) { emit Changed(model_.MoveSlider(field, position)); });
    auto* line = new QHBoxLayout;
    line->addWidget(row.Slider, 1);
    const auto addRangeEdit = [&](const QString& caption) {
        auto* label = new QLabel(caption, this);
        auto* edit = new QLineEdit(this);
        edit->setFixedWidth(44);
        edit->setAccessibleName(name + QLatin1Char(' ') + Spoken(caption));
        label->setBuddy(edit);
        connect(edit, &QLineEdit::textEdited, this, [this, field] {
            const FieldRow& edited = rowOf(field);
            emit Changed(
                model_.SetRange(field, ToUtf8(edited.From->text()), ToUtf8(edited.To->text())));
        });
        line->addWidget(label);
        line->addWidget(edit);
        return edit;
    };
    row.From = addRangeEdit(tr("от"));
    row.To = addRangeEdit(tr("до"));
    row.RangeError = new NoticeLabel(NoticeLabel::Kind::Error, this);
    panel.addLayout(line);
    panel.addWidget(row.RangeError);
}

void FieldsPanel::makePresses(QVBoxLayout& panel) {
    auto* caption = new QLabel(tr("&Нажатий кнопки запуска:"), this);
    presses_ = new QSpinBox(this);
    presses_->setRange(1, kMaxPresses);
    presses_->setAccessibleName(Spoken(caption->text()));
    caption->setBuddy(presses_);
    connect(presses_, &QSpinBox::valueChanged, this,
            [this](int presses) { emit Changed(model_.SetPresses(presses)); });
    panel.addSpacing(8);
    panel.addWidget(caption);
    panel.addWidget(presses_);
}

void FieldsPanel::Show(const ModelChanges& changes) {
    for (const FieldText& text : kFieldTexts) {
        const auto index = static_cast<std::size_t>(text.Field);
        if (changes.Texts[index] || changes.Checks[index]) {
            showField(text.Field, changes.Texts[index]);
        }
    }
    if (changes.Presses) {
        const QSignalBlocker quiet(presses_);
        presses_->setValue(model_.Presses());
    }
}

void FieldsPanel::showField(RegulatorField field, bool text) {
    FieldRow& row = rows_[static_cast<std::size_t>(field)];
    if (text) {
        const QString shown = FromUtf8(model_.Text(field));
        if (QStringView(row.Edit->Content().Text()) != shown) {
            row.Edit->ShowText(shown);
        }
    }
    ShowError(*row.Error, model_.FieldError(field));
    if (row.Slider == nullptr) {
        return;
    }
    const SliderRange& range = model_.Range(field);
    SetTextKeepingCaret(*row.From, FromUtf8(range.FromText));
    SetTextKeepingCaret(*row.To, FromUtf8(range.ToText));
    ShowError(*row.RangeError, range.Error);
    const QSignalBlocker quiet(row.Slider);
    row.Slider->setValue(model_.SliderPosition(field));
    row.Slider->ShowGain(model_.FieldError(field) ? std::nullopt
                                                  : ValueOf(model_.Text(field), model_.Separator()),
                         range.From, range.To);
    row.Slider->setEnabled(!range.Error);
    // A screen reader reads the field's value, not the slider's position.
    row.Slider->setAccessibleDescription(ElideMiddle(row.Edit->text(), kSpokenCharacters));
}
