// SPDX-License-Identifier: MIT
#include "pictures/TransientPicture.h"

#include <QPainter>

TransientPicture::TransientPicture(char32_t separator) {
    ConfigureTransientChart(chart_);
    chart_.SetDecimalSeparator(separator);
}

QByteArray TransientPicture::Draw(QSize size, PictureFormat format) {
    chart_.resize(size);
    return RenderPicture(size, format, [this](QPainter& painter) {
        chart_.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    });
}
