// SPDX-License-Identifier: MIT
#include "ui/plot/TransientPicture.h"

#include "ui/chart/TransientChart.h"

#include <QPainter>

// Draws the transient chart without a window: the constructor configures it, the feed calls change
// its series, and Draw renders what they hold at that moment.
TransientPicture::TransientPicture(char32_t separator) {
    ConfigureTransientChart(chart_);
    chart_.SetDecimalSeparator(separator);
}

void TransientPicture::ClearSeries(SeriesIndex series) {
    chart_.Series(static_cast<int>(series)).Clear();
}

void TransientPicture::ShowTrace(SeriesIndex series, const TraceBuffer& buffer) {
    ::ShowTrace(chart_, static_cast<int>(series), buffer);
}

QByteArray TransientPicture::Draw(QSize size, PictureFormat format) {
    chart_.resize(size);
    return RenderPicture(size, format, [this](QPainter& painter) {
        // DrawWindowBackground is left out, so the widget's own background is not painted.
        chart_.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    });
}
