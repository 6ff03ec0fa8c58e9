// SPDX-License-Identifier: MIT
#include "ui/window/TEdit.h"

#include <QFocusEvent>

#include <limits>

TEdit::TEdit(const QString& text, QWidget* parent) : QLineEdit(parent) {
    // QLineEdit would cut a pasted text at 32767 characters.
    setMaxLength(std::numeric_limits<int>::max());
    setText(text);
}

void TEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::PopupFocusReason:
    case Qt::ActiveWindowFocusReason:
        break;
    default:
        selectAll();
        break;
    }
}
