// SPDX-License-Identifier: MIT
#include "pictures/TransientPicture.h"

#include <QPainter>

TransientPicture::TransientPicture(char32_t separator, ChartLook look, bool afterAnotherPress) {
    if (look == ChartLook::Window) {
        ConfigureTransientChart(chart_);
        windowFeed_.emplace(chart_);
    } else {
        ConfigureTimeChart(chart_);
        timeFeed_.emplace(chart_, afterAnotherPress);
    }
    chart_.SetDecimalSeparator(separator);
}

ChartFeed& TransientPicture::Feed() {
    if (timeFeed_) {
        return *timeFeed_;
    }
    return *windowFeed_;
}

StepObserver* TransientPicture::Steps() {
    return timeFeed_ ? &*timeFeed_ : nullptr;
}

// A larger picture shows the chart laid out for a smaller one and magnified, so that its texts
// and lines grow with it; at the window's size it is the window's chart pixel for pixel.
QByteArray TransientPicture::Draw(QSize size, PictureFormat format) {
    if (timeFeed_) {
        timeFeed_->ShowSteps();
    }
    chart_.resize(size);
    chart_.SetGrowth(PictureGrowth(size));
    return RenderPicture(size, format, [this](QPainter& painter) {
        chart_.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    });
}
