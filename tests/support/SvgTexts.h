// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The texts of an SVG picture, in drawing order.
inline QStringList SvgTexts(const QByteArray& svg) {
    QStringList texts;
    static const QRegularExpression text(QStringLiteral("<text[^>]*>([^<]*)</text>"));
    for (const auto& match : text.globalMatch(QString::fromUtf8(svg))) {
        texts << match.captured(1).trimmed();
    }
    return texts;
}
