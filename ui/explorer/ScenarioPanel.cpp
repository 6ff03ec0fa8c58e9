// SPDX-License-Identifier: MIT
#include "ui/explorer/ScenarioPanel.h"

#include "ui/explorer/ExplorerField.h"
#include "ui/explorer/ExplorerText.h"
#include "ui/explorer/FieldsPanel.h"
#include "ui/explorer/NoticeLabel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <stdexcept>

namespace {

// Gives the field's position in kScenarioFields, the one index rows_ and sliders_ share: the first
// field gives 0. A field outside the list throws, so the end position never reaches the arrays.
std::size_t RowIndex(FieldInput field) {
    const auto found = std::find(kScenarioFields.begin(), kScenarioFields.end(), field);
    if (found == kScenarioFields.end()) {
        throw std::invalid_argument("the field has no row among the scenario's");
    }
    return static_cast<std::size_t>(found - kScenarioFields.begin());
}

QString NameOf(const ProcessDescription& process) {
    return QString::fromLatin1(process.Name.data(), static_cast<qsizetype>(process.Name.size()));
}

} // namespace

// The chooser first, its equation below it, then the fields in the order of the Tab key.
ScenarioPanel::ScenarioPanel(ExplorerModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    auto* panel = new QGridLayout(this);
    panel->setVerticalSpacing(0);
    panel->setColumnStretch(1, 1);
    auto* caption = new QLabel(tr("Процесс"), this);
    chooser_ = new QComboBox(this);
    chooser_->setObjectName(QStringLiteral("Process"));
    chooser_->setAccessibleName(caption->text());
    for (const ProcessDescription& process : kProcesses) {
        chooser_->addItem(NameOf(process));
    }
    caption->setBuddy(chooser_);
    // The signal activated comes only from the user's own choice, so the index showProcess sets is
    // not sent back to the model. The index counts in kProcesses, in whose order the items were
    // added.
    connect(chooser_, &QComboBox::activated, this, [this](int index) {
        const ProcessDescription& process = kProcesses.at(static_cast<std::size_t>(index));
        emit Changed(model_.SetText(FieldInput::Process, std::string(process.Name)));
    });
    equation_ = new QLabel(this);
    equation_->setObjectName(QStringLiteral("ProcessEquation"));
    equation_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    panel->addWidget(caption, 0, 0);
    panel->addWidget(chooser_, 0, 1);
    panel->addWidget(equation_, 1, 0, 1, 2);
    for (const FieldInput field : kScenarioFields) {
        makeFieldRow(*panel, field);
    }
    // rowCount() is one past the last row, so the stretch goes to an empty row: with rows 0 to 9
    // in use, row 10 takes the spare height and the fields stay packed at the top.
    panel->setRowStretch(panel->rowCount(), 1);
}

ScenarioPanel::~ScenarioPanel() {
    // The edits are child widgets, deleted by the base class after this class's members are gone;
    // a signal sent then would run a handler that still uses model_. The constructor has filled
    // each row, so Edit is set here.
    for (FieldRow& row : rows_) {
        row.Edit->blockSignals(true);
    }
}

const ScenarioPanel::FieldRow& ScenarioPanel::rowOf(FieldInput field) const {
    return rows_[RowIndex(field)];
}

const ScenarioPanel::SliderRow& ScenarioPanel::sliderOf(FieldInput field) const {
    // A field without a slider has a row in sliders_ too, but an empty one; throwing keeps its
    // null pointers from the caller.
    if (!HasSlider(field)) {
        throw std::invalid_argument("the field has no slider");
    }
    return sliders_[RowIndex(field)];
}

void ScenarioPanel::makeFieldRow(QGridLayout& panel, FieldInput field) {
    FieldRow& row = rows_[RowIndex(field)];
    // The handler outlives this call, so it captures the field by value.
    row = FieldsPanel::AddTextRow(*this, panel, field, [this, field](const QString& text) {
        emit Changed(model_.SetText(field, ToUtf8(text)));
    });
    if (HasSlider(field)) {
        sliders_[RowIndex(field)] = FieldsPanel::AddSliderRow(
            *this, panel, model_, field, Spoken(row.Caption->text()),
            [this](const ModelChanges& changes) { emit Changed(changes); });
    }
}

void ScenarioPanel::Show(const ModelChanges& changes) {
    for (const FieldInput field : kScenarioFields) {
        FieldRow& row = rows_[RowIndex(field)];
        if (changes.Texts[Slot(field)]) {
            const QString shown = FromUtf8(model_.Text(field));
            // An edit typed here comes back as a change with the same text; skipping it leaves the
            // field being typed in alone.
            if (QStringView(row.Edit->Content().Text()) != shown) {
                row.Edit->ShowText(shown);
            }
        }
        // An error can change while its field's text does not, so either flag refreshes the line;
        // no error clears it.
        if (changes.Texts[Slot(field)] || changes.Checks[Slot(field)]) {
            const std::optional<std::string>& error = model_.FieldError(field);
            row.Error->ShowMessage(error ? FromUtf8(*error) : QString());
        }
    }
    // Comes after the loop, because the sliders are set from the texts the edits now hold.
    showProcess();
}

// A process named in no list (a settings file edited by hand) leaves the chooser empty and every
// field open; the run says what is wrong.
void ScenarioPanel::showProcess() {
    const std::optional<ProcessKind> kind = model_.Process();
    {
        const QSignalBlocker quiet(chooser_);
        // The kind's number serves as the list index, so kProcesses must keep the order of
        // ProcessKind. An index of -1 selects nothing.
        chooser_->setCurrentIndex(kind ? static_cast<int>(*kind) : -1);
    }
    equation_->setText(kind ? FromUtf8(std::string(DescriptionOf(*kind).Equation)) : QString());
    equation_->setToolTip(kind && *kind != ProcessKind::Sine
                              ? FromUtf8(std::string(DescriptionOf(*kind).Coefficients))
                              : QString());
    for (const FieldInput field : kScenarioFields) {
        // An unknown process is tested first, so kind is read only when it holds a value.
        const bool read = !kind || ReadBy(*kind, field);
        const FieldRow& row = rows_[RowIndex(field)];
        row.Caption->setEnabled(read);
        row.Edit->setEnabled(read);
        if (HasSlider(field)) {
            FieldsPanel::ShowSlider(model_, field, sliders_[RowIndex(field)], row.Edit->text(),
                                    read);
        }
    }
}
