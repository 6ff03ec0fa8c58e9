// SPDX-License-Identifier: MIT
#include "ui/window/WindowHost.h"

#include "chart/TChart.h"
#include "text/NumberText.h"
#include "ui/window/Application.h"
#include "ui/window/Delay.h"
#include "ui/window/LiveDisplay.h"
#include "ui/window/TEdit.h"
#include "ui/window/WindowAccessibility.h"

#include <string_view>

namespace {

// The separator is looked up at each call, so a changed one applies from the next number shown.
QString DisplayText(double value) {
    return QString::fromUtf8(FormatNumber(value, Application::Instance().DecimalSeparator()));
}

} // namespace

ExtendedFloat ParseFieldText(const TEdit& edit) {
    // Field texts reach the number rules as UTF-8.
    const QByteArray text = edit.text().toUtf8();
    // The view borrows the bytes of text, which therefore has to stay alive until ParseNumber
    // returns.
    return ParseNumber(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                       Application::Instance().DecimalSeparator());
}

ExtendedFloat WindowHost::ReadField(RegulatorField field) {
    // The enumerator's value is the index, so the edits must be passed in the enumeration's order.
    return ParseFieldText(*fields_[static_cast<std::size_t>(field)]);
}

void WindowHost::ShowError(double error) {
    error_.Show(error, DisplayText(error));
}

void WindowHost::ShowOutput(double output) {
    output_.Show(output, DisplayText(output));
}

void WindowHost::Delay(int milliseconds) {
    // The window's wait is the free Delay, which this member's name hides.
    ::Delay(milliseconds);
}

// The description is a snapshot of the points present now, so this belongs after the run has added
// its last one.
void WindowHost::Announce() {
    output_.Announce();
    error_.Announce();
    chart_.setAccessibleDescription(ChartDescription(chart_));
}
