// SPDX-License-Identifier: MIT
#pragma once

#include "chart/ChartScale.h"

#include <QObject>
#include <QPoint>
#include <QRect>

#include <optional>

class QEvent;
class QMouseEvent;

// What zoom and pan need of the chart they act on.
class ZoomPanTarget {
public:
    // Where the plot lies now, and where a mouse position of the widget lies among its parts.
    virtual QRect PlotRect() const = 0;
    virtual QPoint LayoutPosition(QPointF position) const = 0;
    virtual bool HasPoints() const = 0;
    // How values map onto the plot's pixels now.
    virtual ScaleMap BottomAxisMap() const = 0;
    virtual ScaleMap LeftAxisMap() const = 0;
    // Fixed ranges, as a zoom or a pan leaves them.
    virtual void ShowRanges(AxisRange bottom, AxisRange left) = 0;
    // Back to the automatic ranges.
    virtual void UndoZoom() = 0;
    // The rubber band moved or went away: the target is to be drawn again.
    virtual void RubberBandChanged() = 0;

protected:
    ~ZoomPanTarget() = default;
};

// Zoom and pan of a chart with the mouse, holding the state of the drag under way. A drag
// starts inside the plot: with the left button it zooms into the dragged rectangle (or undoes
// the zoom, see ClassifyLeftDrag), with the right button the curves follow the mouse. It watches
// the chart's mouse events as an event filter, so the chart itself handles none of them.
class ChartZoomPan : public QObject {
public:
    explicit ChartZoomPan(ZoomPanTarget& target) : target_(target) {}

    // Takes the mouse events that belong to a zoom or pan drag; the chart gets the others.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The rectangle a zoom drag has spanned so far; nothing while none is under way.
    std::optional<QRect> RubberBand() const;

private:
    enum class Drag { None, Zoom, Pan };

    // Each returns whether the event belonged to a zoom or pan drag.
    bool press(const QMouseEvent& event);
    bool move(const QMouseEvent& event);
    bool release(const QMouseEvent& event);

    void zoomTo(QPoint from, QPoint to);
    void panBy(QPoint delta);

    ZoomPanTarget& target_;
    Drag drag_ = Drag::None;
    QPoint pressPosition_;
    // The mouse position of the latest event of the drag.
    QPoint lastPosition_;
};
