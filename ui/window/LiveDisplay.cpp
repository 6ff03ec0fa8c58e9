// SPDX-License-Identifier: MIT
#include "ui/window/LiveDisplay.h"

#include <QAccessible>

#include <utility>

LiveDisplay::LiveDisplay(QString caption, const QString& text, QWidget* parent)
    : QLabel(text, parent), caption_(std::move(caption)) {
    // A label with an accessible name of its own no longer reports each new text as a name change.
    setAccessibleName(caption_ + QLatin1Char(' ') + text);
}

void LiveDisplay::Show(double value, const QString& text) {
    shownValue_ = value;
    setText(text);
}

void LiveDisplay::Announce() {
    announcedValue_ = shownValue_;
    setAccessibleName(caption_ + QLatin1Char(' ') + text());
    QAccessibleValueChangeEvent event(this, announcedValue_);
    QAccessible::updateAccessibility(&event);
}
