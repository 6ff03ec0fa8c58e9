// SPDX-License-Identifier: MIT
#include "pictures/TransientPicture.h"

#include <QPainter>

TransientPicture::TransientPicture(char32_t separator) {
    ConfigureTransientChart(chart_);
    chart_.SetDecimalSeparator(separator);
}

// A larger picture shows the chart laid out for a smaller one and magnified, so that its texts
// and lines grow with it; at the window's size it is the window's chart pixel for pixel.
QByteArray TransientPicture::Draw(QSize size, PictureFormat format) {
    chart_.resize(size);
    chart_.SetGrowth(PictureGrowth(size));
    return RenderPicture(size, format, [this](QPainter& painter) {
        chart_.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    });
}
