// SPDX-License-Identifier: MIT
#include "ui/window/TEdit.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QStyleHints>

#include <limits>

namespace {

// Beyond this many characters a repaint of the field takes a noticeable part of a second.
constexpr qsizetype kSteadyCaretLength = 100'000;

// The desktop's caret blink, as it was before a field stopped it.
int desktopFlashTime = -1;

} // namespace

TEdit::TEdit(const QString& text, QWidget* parent) : QLineEdit(parent) {
    // QLineEdit would cut a pasted text at 32767 characters.
    setMaxLength(std::numeric_limits<int>::max());
    setText(text);
    connect(this, &QLineEdit::textChanged, this, [this] { updateCaretBlinking(); });
}

// The blink period is the application's; only the focused field shows a caret, so it decides.
void TEdit::updateCaretBlinking() {
    QStyleHints* hints = QGuiApplication::styleHints();
    const bool steady = hasFocus() && text().size() > kSteadyCaretLength;
    if (steady && desktopFlashTime < 0) {
        desktopFlashTime = hints->cursorFlashTime();
        hints->setCursorFlashTime(0);
    } else if (!steady && desktopFlashTime >= 0) {
        hints->setCursorFlashTime(desktopFlashTime);
        desktopFlashTime = -1;
    }
}

void TEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    updateCaretBlinking();
}

void TEdit::focusInEvent(QFocusEvent* event) {
    updateCaretBlinking();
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
