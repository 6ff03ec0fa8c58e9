// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QWidget;

// Sets the text a taskbar shows for the window (its icon name), in both the window system's
// newer and classic forms.
void SetTaskbarText(QWidget& window, const QString& text);
