// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>

// Texts of one font, laid out once per content. The chart's labels repeat from paint to paint,
// and laying a text out costs several times more than drawing it.
class ChartTextCache {
public:
    // Panning through a wide range keeps producing new labels; past this many texts the cache
    // starts over rather than growing without end.
    static constexpr qsizetype kMaximumTexts = 1000;

    // A text for the given font; a font other than the last one empties the cache.
    const QStaticText& Text(const QFont& font, const QString& text);
    int Width(const QFont& font, const QString& text);
    // How many laid-out texts are kept now.
    qsizetype Size() const { return texts_.size(); }

private:
    QFont font_;
    QHash<QString, QStaticText> texts_;
};
