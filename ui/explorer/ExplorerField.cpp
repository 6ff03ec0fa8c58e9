// SPDX-License-Identifier: MIT
#include "ui/explorer/ExplorerField.h"

#include <QEvent>

ExplorerField::ExplorerField(QWidget* parent) : TEdit(QString(), parent) {}

bool ExplorerField::event(QEvent* event) {
    // The one event after which the field is gone.
    if (event->type() == QEvent::DeferredDelete) {
        return TEdit::event(event);
    }
    const QString before = text();
    const bool handled = TEdit::event(event);
    // An unchanged text is still the same shared string: no comparison of a long one.
    if (!text().isSharedWith(before) && text() != before) {
        emit Edited(text());
    }
    return handled;
}
