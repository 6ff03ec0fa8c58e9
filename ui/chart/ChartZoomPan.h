// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QRect>

#include <optional>

class QMouseEvent;
class TChart;

// Zoom and pan of a TChart with the mouse, holding the state of the drag under way. A drag
// starts inside the plot: with the left button it zooms into the dragged rectangle (or undoes
// the zoom, see ClassifyLeftDrag), with the right button the curves follow the mouse.
class ChartZoomPan {
public:
    explicit ChartZoomPan(TChart& chart) : chart_(chart) {}

    // Each returns whether the event belonged to a zoom or pan drag; the chart passes on the
    // others.
    bool Press(const QMouseEvent& event);
    bool Move(const QMouseEvent& event);
    bool Release(const QMouseEvent& event);

    // The rectangle a zoom drag has spanned so far; nothing while none is under way.
    std::optional<QRect> RubberBand() const;

private:
    enum class Drag { None, Zoom, Pan };

    void zoomTo(QPoint from, QPoint to);
    void panBy(QPoint delta);

    TChart& chart_;
    Drag drag_ = Drag::None;
    QPoint pressPosition_;
    // The mouse position of the latest event of the drag.
    QPoint lastPosition_;
};
