// SPDX-License-Identifier: MIT
#include "chart/ChartTextCache.h"

#include <QTransform>

#include <cmath>

// Keeps laid-out texts keyed by content alone, which works because a new font empties them first;
// measuring a text also leaves it ready for drawing.
const QStaticText& ChartTextCache::Text(const QFont& font, const QString& text) {
    if (font != font_) {
        texts_.clear();
        font_ = font;
    }
    const auto found = texts_.constFind(text);
    if (found != texts_.constEnd()) {
        return *found;
    }
    if (texts_.size() >= kMaximumTexts) {
        texts_.clear();
    }
    QStaticText laidOut(text);
    laidOut.setTextFormat(Qt::PlainText);
    laidOut.prepare(QTransform(), font);
    return *texts_.insert(text, laidOut);
}

int ChartTextCache::Width(const QFont& font, const QString& text) {
    // Rounded up so that a box of this width holds the whole text: 20.2 gives 21.
    return static_cast<int>(std::ceil(Text(font, text).size().width()));
}
