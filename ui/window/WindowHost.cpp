// SPDX-License-Identifier: MIT
#include "ui/window/WindowHost.h"

#include "text/NumberText.h"
#include "ui/window/Application.h"
#include "ui/window/Delay.h"
#include "ui/window/PID_regulator.h"
#include "ui/window/TEdit.h"

#include <QLabel>

#include <string_view>

namespace {

QString DisplayText(double value) {
    return QString::fromUtf8(FormatNumber(value, Application::Instance().DecimalSeparator()));
}

} // namespace

ExtendedFloat ParseFieldText(const TEdit& edit) {
    // Field texts reach the number rules as UTF-8.
    const QByteArray text = edit.text().toUtf8();
    return ParseNumber(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                       Application::Instance().DecimalSeparator());
}

WindowHost::WindowHost(TForm1& form) : form_(form), chart_(*form.Chart1) {}

ExtendedFloat WindowHost::ReadField(RegulatorField field) {
    return ParseFieldText(*form_.FieldEdit(field));
}

void WindowHost::ShowError(double error) {
    form_.Label9->setText(DisplayText(error));
}

void WindowHost::ShowOutput(double output) {
    form_.Label7->setText(DisplayText(output));
}

void WindowHost::Delay(int milliseconds) {
    // The window's wait is the free Delay, which this member's name hides.
    ::Delay(milliseconds);
}
