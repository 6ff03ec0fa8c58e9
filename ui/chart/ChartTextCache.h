// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QHash>
#include <QPaintDevice>
#include <QStaticText>
#include <QString>

// Texts of one font, laid out once per content. The chart's labels repeat from paint to paint,
// and laying a text out costs several times more than drawing it.
class ChartTextCache {
public:
    // Texts are measured and drawn for the resolution of this device.
    explicit ChartTextCache(const QPaintDevice* device) : device_(device) {}

    // A text for the given font; a font other than the last one empties the cache.
    const QStaticText& Text(const QFont& font, const QString& text);
    int Width(const QFont& font, const QString& text);

private:
    const QPaintDevice* device_;
    QFont font_;
    QHash<QString, QStaticText> texts_;
};
