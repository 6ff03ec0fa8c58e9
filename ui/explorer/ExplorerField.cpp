// SPDX-License-Identifier: MIT
#include "ui/explorer/ExplorerField.h"

#include <QEvent>

// Lets TEdit handle each event first, then compares the whole text with the last one known to
// detect an edit.
ExplorerField::ExplorerField(QWidget* parent) : TEdit(QString(), parent) {}

void ExplorerField::ShowText(const QString& text) {
    setText(text);
    known_ = Content().Text();
}

bool ExplorerField::event(QEvent* event) {
    // The one event after which the field is gone.
    if (event->type() == QEvent::DeferredDelete) {
        return TEdit::event(event);
    }
    const bool handled = TEdit::event(event);
    if (Content().Text() != known_) {
        // Stored before emitting, so an event reaching the field from inside a slot does not tell
        // the change again.
        known_ = Content().Text();
        emit Edited(text());
    }
    return handled;
}
