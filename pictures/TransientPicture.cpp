// SPDX-License-Identifier: MIT
#include "pictures/TransientPicture.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

TransientPicture::TransientPicture(char32_t separator) {
    ConfigureTransientChart(chart_);
    chart_.SetDecimalSeparator(separator);
}

// A larger picture shows the chart laid out for a smaller one and magnified, so that its texts
// and lines grow with it; at the window's size it is the window's chart pixel for pixel.
QByteArray TransientPicture::Draw(QSize size, PictureFormat format) {
    const double growth = PictureGrowth(size);
    chart_.resize(std::max(1, static_cast<int>(std::lround(size.width() / growth))),
                  std::max(1, static_cast<int>(std::lround(size.height() / growth))));
    return RenderPicture(size, format, [this, growth](QPainter& painter) {
        painter.scale(growth, growth);
        chart_.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    });
}
