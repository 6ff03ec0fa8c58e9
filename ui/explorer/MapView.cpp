// SPDX-License-Identifier: MIT
#include "ui/explorer/MapView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

// Shows a heat map as a ready-made picture and turns mouse and key input into grid points. Show
// renders the map once and keeps the plot's rectangle, which PointAt and cellRect use to convert
// between pixels and cells; painting only copies the picture. A point's number is the across index
// times the count of up values, plus the up index, and the signals carry that number.
MapView::MapView(QSize size, QWidget* parent) : QWidget(parent) {
    setFixedSize(size);
    // Without tracking, move events arrive only while a button is held, so plain hovering would
    // report nothing.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void MapView::Show(HeatMap map) {
    image_ = QImage::fromData(DrawHeatMap(map, size(), PictureFormat::Png), "PNG");
    plot_ = HeatMapPlotRect(map, size());
    map_ = std::move(map);
    // A smaller map may replace a larger one, so the key position is pulled back inside: column 9
    // becomes 4 on a map of 5 columns. Each axis must hold at least one value, or size() - 1 wraps
    // round.
    keyAcross_ = std::min<std::uint64_t>(keyAcross_, map_->Across.Values.size() - 1);
    keyUp_ = std::min<std::uint64_t>(keyUp_, map_->Up.Values.size() - 1);
    update();
}

void MapView::Clear() {
    map_.reset();
    image_ = QImage();
    keyShown_ = false;
    update();
}

QRect MapView::cellRect(std::uint64_t across, std::uint64_t up) const {
    const double width = static_cast<double>(plot_.width()) / map_->Across.Values.size();
    const double height = static_cast<double>(plot_.height()) / map_->Up.Values.size();
    // QRect::bottom() is the last pixel row, so + 1 gives the lower edge. Up index 0 lies lowest:
    // with rows 25 high and the edge at 100, it starts at y 75.
    return QRectF(plot_.left() + across * width, plot_.bottom() + 1 - (up + 1) * height, width,
                  height)
        .toAlignedRect();
}

std::optional<std::uint64_t> MapView::PointAt(QPoint position) const {
    if (!map_ || !plot_.contains(position)) {
        return std::nullopt;
    }
    const std::uint64_t across = map_->Across.Values.size(), up = map_->Up.Values.size();
    const auto a = static_cast<std::uint64_t>((position.x() - plot_.left()) * across /
                                              static_cast<double>(plot_.width()));
    const auto u = static_cast<std::uint64_t>((plot_.bottom() + 1 - position.y()) * up /
                                              static_cast<double>(plot_.height()));
    // The topmost pixel row needs the clamp: in a plot 100 high with 4 rows it gives 100 * 4 / 100
    // = 4, one past the last index.
    return std::min(a, across - 1) * up + std::min(u, up - 1);
}

void MapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (image_.isNull()) {
        painter.fillRect(rect(), Qt::white);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, tr("Карта ещё не построена"));
        return;
    }
    painter.drawImage(0, 0, image_);
    if (keyShown_ && hasFocus()) {
        painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
        // A one-pixel outline extends one pixel beyond the rectangle's width and height, hence the
        // shrinking.
        painter.drawRect(cellRect(keyAcross_, keyUp_).adjusted(0, 0, -1, -1));
    }
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
    if (const auto point = PointAt(event->position().toPoint())) {
        emit PointHovered(*point, event->globalPosition().toPoint());
    }
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (const auto point = PointAt(event->position().toPoint())) {
        emit PointChosen(*point);
    }
}

void MapView::keyPressEvent(QKeyEvent* event) {
    if (!map_) {
        QWidget::keyPressEvent(event);
        return;
    }
    const std::uint64_t across = map_->Across.Values.size(), up = map_->Up.Values.size();
    switch (event->key()) {
    case Qt::Key_Left:
        // The index is unsigned, so it is tested before the subtraction; 0 - 1 would wrap to a
        // huge column.
        keyAcross_ = keyAcross_ > 0 ? keyAcross_ - 1 : 0;
        break;
    case Qt::Key_Right:
        keyAcross_ = std::min(keyAcross_ + 1, across - 1);
        break;
    case Qt::Key_Down:
        keyUp_ = keyUp_ > 0 ? keyUp_ - 1 : 0;
        break;
    case Qt::Key_Up:
        keyUp_ = std::min(keyUp_ + 1, up - 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit PointChosen(keyAcross_ * up + keyUp_);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Only the arrow keys get here, so the frame stays hidden until one of them is pressed.
    keyShown_ = true;
    const QRect cell = cellRect(keyAcross_, keyUp_);
    emit PointHovered(keyAcross_ * up + keyUp_, mapToGlobal(cell.center()));
    update();
}
