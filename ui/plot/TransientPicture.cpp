// SPDX-License-Identifier: MIT
#include "ui/plot/TransientPicture.h"

#include "ui/chart/TransientChart.h"

#include <QPainter>

TransientPicture::TransientPicture(char32_t separator) {
    ConfigureTransientChart(chart_);
    chart_.SetDecimalSeparator(separator);
}

void TransientPicture::ClearSeries(int series) {
    chart_.Series(series).Clear();
}

void TransientPicture::ShowTrace(int series, const TraceBuffer& buffer) {
    ::ShowTrace(chart_, series, buffer);
}

QByteArray TransientPicture::Draw(QSize size, PictureFormat format) {
    chart_.resize(size);
    return RenderPicture(size, format, [this](QPainter& painter) {
        chart_.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    });
}
