// SPDX-License-Identifier: MIT
#include "ui/explorer/ExplorerText.h"

// Converts between std::string and QString at full length, embedded NULs included, and drops every
// ampersand from a caption.
QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text) {
    return text.toUtf8().toStdString();
}

QString Spoken(const QString& caption) {
    QString plain = caption;
    return plain.remove(QLatin1Char('&'));
}
