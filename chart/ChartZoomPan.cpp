// SPDX-License-Identifier: MIT
#include "chart/ChartZoomPan.h"

#include <QMouseEvent>

#include <utility>

// Turns mouse presses, moves and releases into a small state machine: a press inside the plot
// starts a zoom or pan, moves advance it, and the release of the same button ends it. Positions
// are converted to laid-out pixels first, as the plot rectangle and the axis maps are told in
// these. A zoom changes the ranges only at its release, a pan at every step on the way.
bool ChartZoomPan::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return press(*static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        return move(*static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        return release(*static_cast<QMouseEvent*>(event));
    default:
        return QObject::eventFilter(watched, event);
    }
}

bool ChartZoomPan::press(const QMouseEvent& event) {
    const QPoint position = target_.LayoutPosition(event.position());
    // A second button pressed during a drag neither restarts nor switches it.
    if (drag_ != Drag::None || !target_.PlotRect().contains(position)) {
        return false;
    }
    if (event.button() == Qt::LeftButton) {
        drag_ = Drag::Zoom;
    } else if (event.button() == Qt::RightButton) {
        drag_ = Drag::Pan;
    } else {
        return false;
    }
    pressPosition_ = position;
    lastPosition_ = position;
    return true;
}

bool ChartZoomPan::move(const QMouseEvent& event) {
    const QPoint position = target_.LayoutPosition(event.position());
    switch (drag_) {
    case Drag::Zoom:
        lastPosition_ = position;
        target_.RubberBandChanged();
        return true;
    case Drag::Pan:
        // Storing the new position while taking the old one makes each move pan by its own step: x
        // going 100, 103, 105 pans by 3, then by 2.
        panBy(position - std::exchange(lastPosition_, position));
        return true;
    case Drag::None:
        break;
    }
    return false;
}

bool ChartZoomPan::release(const QMouseEvent& event) {
    const QPoint position = target_.LayoutPosition(event.position());
    if (drag_ == Drag::Zoom && event.button() == Qt::LeftButton) {
        // Cleared before the target is called, so RubberBand() already returns nothing when the
        // redraw comes.
        drag_ = Drag::None;
        switch (ClassifyLeftDrag(pressPosition_, position)) {
        case LeftDrag::Zoom:
            zoomTo(pressPosition_, position);
            break;
        case LeftDrag::UndoZoom:
            target_.UndoZoom();
            break;
        case LeftDrag::None:
            break;
        }
        // The rubber band goes away.
        target_.RubberBandChanged();
        return true;
    }
    if (drag_ == Drag::Pan && event.button() == Qt::RightButton) {
        drag_ = Drag::None;
        panBy(position - lastPosition_);
        return true;
    }
    return false;
}

std::optional<QRect> ChartZoomPan::RubberBand() const {
    if (drag_ != Drag::Zoom) {
        return std::nullopt;
    }
    return QRect(pressPosition_, lastPosition_).normalized();
}

void ChartZoomPan::zoomTo(QPoint from, QPoint to) {
    if (!target_.HasPoints()) {
        return;
    }
    const auto bottom = ZoomedRange(target_.BottomAxisMap(), from.x(), to.x());
    const auto left = ZoomedRange(target_.LeftAxisMap(), from.y(), to.y());
    // Both axes zoom or neither does; a bound that does not fit a double leaves the view as it
    // was.
    if (bottom && left) {
        target_.ShowRanges(*bottom, *left);
    }
}

void ChartZoomPan::panBy(QPoint delta) {
    if (delta.isNull() || !target_.HasPoints()) {
        return;
    }
    const ScaleMap bottom = target_.BottomAxisMap();
    const ScaleMap left = target_.LeftAxisMap();
    // An axis that would leave the double range stays put while the other still follows the mouse.
    // The maps are read anew at each step, since the previous step moved the ranges.
    target_.ShowRanges(PannedRange(bottom, delta.x()).value_or(bottom.Range()),
                       PannedRange(left, delta.y()).value_or(left.Range()));
}
