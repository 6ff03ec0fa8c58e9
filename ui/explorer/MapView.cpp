// SPDX-License-Identifier: MIT
#include "ui/explorer/MapView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

// Keeps one rendered picture of the heat map and turns mouse and key positions into indices of
// grid points. Show stores the map and draws it; a resize draws it again, and painting only copies
// the picture and adds the keyboard's cursor. The plot rectangle is taken along with the picture,
// and both the cells hit and the cursor's frame are computed from it, so the two must be renewed
// together. Hovering and choosing send the same signals from mouse and keys.
MapView::MapView(QSize natural, QSize smallest, QWidget* parent)
    : QWidget(parent), natural_(natural) {
    setMinimumSize(smallest);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

// The cursor keeps its cell where the new grid has it and is pulled to the edge otherwise: column
// 19 becomes 9 on a grid of 10. Both axes need at least one value, since size() - 1 is unsigned.
void MapView::Show(HeatMap map) {
    map_ = std::move(map);
    keyAcross_ = std::min<std::uint64_t>(keyAcross_, map_->Across.Values.size() - 1);
    keyUp_ = std::min<std::uint64_t>(keyUp_, map_->Up.Values.size() - 1);
    draw();
}

void MapView::resizeEvent(QResizeEvent*) {
    if (map_) {
        draw();
    }
}

// Needs a map, which the callers ensure. Picture and plot rectangle are asked for at the same
// size, or clicks would land on other cells than those seen.
void MapView::draw() {
    image_ = QImage::fromData(DrawHeatMap(*map_, size(), PictureFormat::Png), "PNG");
    plot_ = HeatMapPlotRect(*map_, size());
    update();
}

void MapView::Clear() {
    map_.reset();
    image_ = QImage();
    keyShown_ = false;
    update();
}

ScaleMap MapView::acrossMap() const {
    // QRect::right() is the last pixel inside, so the far edge is one more: left 60 and width 400
    // give 60 to 460.
    return ScaleMap({0.0, static_cast<double>(map_->Across.Values.size())}, plot_.left(),
                    plot_.right() + 1);
}

ScaleMap MapView::upMap() const {
    // Pixels count downwards, so the bottom edge comes first and stands for step 0.
    return ScaleMap({0.0, static_cast<double>(map_->Up.Values.size())}, plot_.bottom() + 1,
                    plot_.top());
}

std::uint64_t MapView::pointOf(std::uint64_t across, std::uint64_t up) const {
    // With 5 rows, column 2 and row 3 give 2 * 5 + 3 = 13.
    return across * map_->Up.Values.size() + up;
}

QRect MapView::cellRect(std::uint64_t across, std::uint64_t up) const {
    const ScaleMap x = acrossMap(), y = upMap();
    return QRectF(QPointF(static_cast<double>(x.ToPixel(static_cast<double>(across))),
                          static_cast<double>(y.ToPixel(static_cast<double>(up + 1)))),
                  QPointF(static_cast<double>(x.ToPixel(static_cast<double>(across + 1))),
                          static_cast<double>(y.ToPixel(static_cast<double>(up)))))
        .toAlignedRect();
}

std::optional<std::uint64_t> MapView::PointAt(QPoint position) const {
    if (!map_ || !plot_.contains(position)) {
        return std::nullopt;
    }
    const auto step = [](const ScaleMap& map, int pixel, std::uint64_t count) {
        const auto at = static_cast<std::uint64_t>(map.ToValue(pixel));
        // The plot's top pixel maps to the row count itself, so of 10 rows it would give row 10;
        // it belongs to row 9.
        return std::min(at, count - 1);
    };
    return pointOf(step(acrossMap(), position.x(), map_->Across.Values.size()),
                   step(upMap(), position.y(), map_->Up.Values.size()));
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
        // A one-pixel pen draws a rectangle's right and bottom lines just outside it, hence the
        // cut by one.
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
    // 25 rows give a page of 2, and 7 rows still give 1, so the key always moves.
    const std::uint64_t page = std::max<std::uint64_t>(1, up / 10);
    const bool toCorner = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Left:
        // The coordinates are unsigned: the test comes before the subtraction, which would wrap at
        // 0.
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
    case Qt::Key_PageDown:
        keyUp_ = keyUp_ > page ? keyUp_ - page : 0;
        break;
    case Qt::Key_PageUp:
        keyUp_ = std::min(keyUp_ + page, up - 1);
        break;
    case Qt::Key_Home:
        keyAcross_ = 0;
        keyUp_ = toCorner ? 0 : keyUp_;
        break;
    case Qt::Key_End:
        keyAcross_ = across - 1;
        keyUp_ = toCorner ? up - 1 : keyUp_;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit PointChosen(pointOf(keyAcross_, keyUp_));
        // Choosing returns early, so it neither shows nor reports the cursor; only the moving keys
        // reach the lines below.
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    keyShown_ = true;
    const QRect cell = cellRect(keyAcross_, keyUp_);
    emit PointHovered(pointOf(keyAcross_, keyUp_), mapToGlobal(cell.center()));
    emit CursorMoved(pointOf(keyAcross_, keyUp_));
    update();
}
