// SPDX-License-Identifier: MIT
#include "ui/explorer/FieldsPanel.h"

#include "explorer/ExplorerCaptions.h"
#include "simulation/Exceptions.h"
#include "simulation/ExtendedFloat.h"
#include "text/NumberText.h"
#include "ui/explorer/ExplorerField.h"
#include "ui/explorer/ExplorerText.h"
#include "ui/explorer/GainSlider.h"
#include "ui/explorer/NoticeLabel.h"
#include "ui/window/ReportBox.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>
#include <optional>

namespace {

// The characters of a field's text a screen reader is told as its slider's value.
constexpr qsizetype kSpokenCharacters = 60;

// Without an error the label gets an empty text, so a message shown before does not outlive its
// cause.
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
    // Only Exception becomes none here; anything else thrown passes on to the caller.
    try {
        return StoreDouble(ParseNumber(text, separator));
    } catch (const Exception&) {
        return std::nullopt;
    }
}

NoticeLabel* OneLineError(QWidget* parent) {
    auto* label = new NoticeLabel(NoticeLabel::Kind::Error, parent);
    label->KeepOneLine();
    return label;
}

} // namespace

// Captions beside their fields, each field's error on the line below it: the fields in the
// order of the screen, which is also the order of the Tab key.
FieldsPanel::FieldsPanel(ExplorerModel& model, QWidget* parent)
    : QGroupBox(tr("Параметры регулятора"), parent), model_(model) {
    auto* panel = new QGridLayout(this);
    panel->setVerticalSpacing(1);
    panel->setColumnStretch(1, 1);
    for (const FieldInput field : kExplorerFields) {
        // The text row comes first: the slider's spoken name is read from row.Caption, which is
        // null until makeFieldRow has filled the slot.
        makeFieldRow(*panel, field);
        if (HasSlider(field)) {
            FieldRow& row = rows_[Slot(field)];
            // Only the SliderRow half of the FieldRow is assigned, so the caption, edit and error
            // set a moment ago stay as they are.
            static_cast<SliderRow&>(row) =
                AddSliderRow(*this, *panel, model_, field, Spoken(row.Caption->text()),
                             [this](const ModelChanges& changes) { emit Changed(changes); });
        }
    }
    makePresses(*panel);
    // rowCount() is the first row past those used; as the only one with a stretch it takes the
    // spare height and keeps the fields packed at the top.
    panel->setRowStretch(panel->rowCount(), 1);
    setFixedWidth(270);
}

// The edits are child widgets, deleted by the QWidget base after rows_ and this class's other
// members are gone. The handler of Edited uses this panel and its model, so the signals are cut
// here, while the pointers in rows_ still hold.
FieldsPanel::~FieldsPanel() {
    for (const FieldInput field : kExplorerFields) {
        rows_[Slot(field)].Edit->blockSignals(true);
    }
}

// translate takes a C string, so the text FieldCaption gives has to end with a zero byte.
QString FieldsPanel::Caption(FieldInput field) {
    return QCoreApplication::translate(kFieldCaptionContext, FieldCaption(field).data());
}

// Builds the three widgets as children of `owner`, which deletes them; the returned row only
// points at them. It is static and touches no model, so what an edit means is left wholly to
// `edited`.
FieldsPanel::TextRow FieldsPanel::AddTextRow(QWidget& owner, QGridLayout& panel, FieldInput field,
                                             std::function<void(const QString&)> edited) {
    TextRow row;
    row.Caption = new QLabel(Caption(field), &owner);
    row.Edit = new ExplorerField(&owner);
    row.Edit->setObjectName(FromUtf8(std::string(InputName(field))));
    row.Edit->setAccessibleName(Spoken(row.Caption->text()));
    row.Caption->setBuddy(row.Edit);
    row.Error = OneLineError(&owner);
    // With `owner` as the connection's context, `edited` is no longer called once the owner is
    // destroyed.
    QObject::connect(row.Edit, &ExplorerField::Edited, &owner, std::move(edited));
    // Read once, before the widgets are added, because each addition can grow the grid. With
    // rowCount() at 5 the caption and edit go to row 5 and the error to row 6, and the next row
    // added starts at 7.
    const int line = panel.rowCount();
    panel.addWidget(row.Caption, line, 0);
    panel.addWidget(row.Edit, line, 1);
    panel.addWidget(row.Error, line + 1, 0, 1, 2);
    return row;
}

void FieldsPanel::makeFieldRow(QGridLayout& panel, FieldInput field) {
    // Fills only the TextRow half of the slot. Each edit goes to the model as UTF-8, and what
    // SetText returns is passed on through Changed.
    static_cast<TextRow&>(rows_[Slot(field)]) =
        AddTextRow(*this, panel, field, [this, field](const QString& text) {
            emit Changed(model_.SetText(field, ToUtf8(text)));
        });
}

FieldsPanel::SliderRow FieldsPanel::AddSliderRow(QWidget& owner, QGridLayout& panel,
                                                 ExplorerModel& model, FieldInput field,
                                                 const QString& name,
                                                 std::function<void(const ModelChanges&)> changed) {
    SliderRow row;
    row.Slider = new GainSlider(&owner);
    row.Slider->setRange(0, kSliderSteps);
    // An arrow key moves the slider by a hundredth of its steps, and Page Up or Page Down by a
    // tenth.
    row.Slider->setSingleStep(kSliderSteps / 100);
    row.Slider->setPageStep(kSliderSteps / 10);
    row.Slider->setAccessibleName(name);
    // valueChanged also fires when code calls setValue, so whoever sets the position from the
    // model has to block the slider's signals, as ShowSlider does. The model is captured by
    // reference and must live as long as the slider can signal.
    QObject::connect(
        row.Slider, &QSlider::valueChanged, &owner,
        [&model, field, changed](int position) { changed(model.MoveSlider(field, position)); });
    auto* line = new QHBoxLayout;
    line->addWidget(row.Slider, 1);
    const auto addRangeEdit = [&](const QString& caption) {
        auto* label = new QLabel(caption, &owner);
        auto* edit = new QLineEdit(&owner);
        edit->setFixedWidth(44);
        edit->setAccessibleName(name + QLatin1Char(' ') + Spoken(caption));
        label->setBuddy(edit);
        line->addWidget(label);
        line->addWidget(edit);
        return edit;
    };
    row.From = addRangeEdit(tr("от"));
    row.To = addRangeEdit(tr("до"));
    // The model takes a range as a pair, so an edit of either end sends both texts. textEdited
    // fires for the user's typing but not for setText, so ShowSlider can write to these edits
    // without starting a new change. The pointers are copied into the handler because `row` is a
    // local.
    for (QLineEdit* edit : {row.From, row.To}) {
        QObject::connect(edit, &QLineEdit::textEdited, &owner,
                         [&model, field, changed, from = row.From, to = row.To] {
                             changed(
                                 model.SetRange(field, ToUtf8(from->text()), ToUtf8(to->text())));
                         });
    }
    row.RangeError = OneLineError(&owner);
    const int at = panel.rowCount();
    panel.addLayout(line, at, 0, 1, 2);
    panel.addWidget(row.RangeError, at + 1, 0, 1, 2);
    return row;
}

void FieldsPanel::makePresses(QGridLayout& panel) {
    auto* caption = new QLabel(tr("&Нажатий кнопки запуска:"), this);
    presses_ = new QSpinBox(this);
    // Set before valueChanged is connected: a new spin box stands at 0, and raising the minimum to
    // 1 changes its value, which would otherwise reach the model from the constructor.
    presses_->setRange(1, kMaxPresses);
    presses_->setAccessibleName(Spoken(caption->text()));
    caption->setBuddy(presses_);
    connect(presses_, &QSpinBox::valueChanged, this,
            [this](int presses) { emit Changed(model_.SetPresses(presses)); });
    const int line = panel.rowCount();
    panel.addWidget(caption, line, 0);
    panel.addWidget(presses_, line, 1);
}

void FieldsPanel::Show(const ModelChanges& changes) {
    for (const FieldInput field : kExplorerFields) {
        // A changed text or a changed check refreshes the row, but only a changed text lets
        // showField rewrite the edit.
        if (changes.Texts[Slot(field)] || changes.Checks[Slot(field)]) {
            showField(field, changes.Texts[Slot(field)]);
        }
    }
    if (changes.Presses) {
        // Unblocked, setValue would send the number back to the model and emit Changed as if the
        // user had altered it.
        const QSignalBlocker quiet(presses_);
        presses_->setValue(model_.Presses());
    }
}

void FieldsPanel::showField(FieldInput field, bool text) {
    FieldRow& row = rows_[Slot(field)];
    if (text) {
        const QString shown = FromUtf8(model_.Text(field));
        // An edit that already holds the model's text, as after the user's own typing, is not
        // written again.
        if (QStringView(row.Edit->Content().Text()) != shown) {
            row.Edit->ShowText(shown);
        }
    }
    ShowError(*row.Error, model_.FieldError(field));
    if (HasSlider(field)) {
        ShowSlider(model_, field, row, row.Edit->text(), true);
    }
}

void FieldsPanel::ShowSlider(const ExplorerModel& model, FieldInput field, const SliderRow& row,
                             const QString& fieldText, bool read) {
    const SliderRange& range = model.Range(field);
    SetTextKeepingCaret(*row.From, FromUtf8(range.FromText));
    SetTextKeepingCaret(*row.To, FromUtf8(range.ToText));
    // One label serves two messages: the range's error goes first, and the notice about a value
    // beyond the slider appears only for a range without an error.
    if (range.Error) {
        ShowError(*row.RangeError, range.Error);
    } else {
        row.RangeError->ShowMessage(model.BeyondSlider(field)
                                        ? tr("Значение вне диапазона ползунка; расширьте его.")
                                        : QString());
    }
    // The position set here comes from the model; without the block it would go back through
    // MoveSlider as a move of the user's.
    const QSignalBlocker quiet(row.Slider);
    row.Slider->setValue(model.SliderPosition(field));
    // The position is set before this call because, given no value, the slider speaks the gain
    // worked out from where it stands. A field with an error gives no value, even if its text
    // reads as a number.
    row.Slider->ShowGain(model.FieldError(field) ? std::nullopt
                                                 : ValueOf(model.Text(field), model.Separator()),
                         range.From, range.To);
    // A wrong range disables only the slider; the two edits stay enabled so that the range can be
    // put right.
    row.Slider->setEnabled(read && !range.Error);
    row.From->setEnabled(read);
    row.To->setEnabled(read);
    // A screen reader reads the field's value, not the slider's position.
    row.Slider->setAccessibleDescription(ElideMiddle(fieldText, kSpokenCharacters));
}
