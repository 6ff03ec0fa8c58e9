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

// The family each font-family attribute of an SVG picture names first, which a viewer looks for
// before any other.
inline QStringList SvgFontFamilies(const QByteArray& svg) {
    QStringList families;
    static const QRegularExpression family(
        QStringLiteral("font-family=\"\\s*(?:'([^']*)'|([^,\"]*))"));
    for (const auto& match : family.globalMatch(QString::fromUtf8(svg))) {
        families << (match.captured(1).isEmpty() ? match.captured(2) : match.captured(1)).trimmed();
    }
    return families;
}
