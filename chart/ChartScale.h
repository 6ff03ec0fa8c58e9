// SPDX-License-Identifier: MIT
#pragma once

#include "chart/Ticks.h"

#include <QPointF>
#include <QString>
#include <QVector>

#include <optional>
#include <span>

// The chart's scale arithmetic, free of any painting, so each rule can be checked alone; its
// label values come from the ticks every scale of the program shares. Intermediates are long
// double, as there.

struct DataExtent {
    AxisRange X;
    AxisRange Y;

    bool operator==(const DataExtent&) const = default;
};

// Smallest and largest X and Y over the points of all lists that have a place on a chart (both
// coordinates finite); nothing when there is no such point.
std::optional<DataExtent> PointsExtent(std::span<const QVector<QPointF>* const> pointLists);

// The value in the format "#,##0.###": grouped integer digits, at most three decimals, no
// trailing zeros, the given separators.
QString FormatAxisLabel(double value, const QString& decimalPoint, const QString& groupSeparator);

// Maps an axis range linearly onto pixels: Minimum to startPixel, Maximum to endPixel (for a
// vertical axis the start is the bottom). A zero range maps every value to the middle.
class ScaleMap {
public:
    ScaleMap(AxisRange range, double startPixel, double endPixel);

    long double ToPixel(double value) const;
    long double ToValue(double pixel) const;
    AxisRange Range() const { return range_; }
    double StartPixel() const { return start_; }
    double EndPixel() const { return end_; }

private:
    AxisRange range_;
    double start_;
    double end_;
};

// What a finished drag with the left button does.
enum class LeftDrag { None, Zoom, UndoZoom };

// Down and to the right by more than minimumPixels in both directions zooms; any move up or to
// the left undoes the zoom; anything else does nothing.
LeftDrag ClassifyLeftDrag(QPointF from, QPointF to, double minimumPixels = 16.0);

// The range between the values at two pixels of the map, ordered; nothing when a bound does not
// fit a double.
std::optional<AxisRange> ZoomedRange(const ScaleMap& map, double pixelA, double pixelB);

// The range moved so that the data follow a drag of pixelDelta along the map's pixels; nothing
// when a bound would leave the double range.
std::optional<AxisRange> PannedRange(const ScaleMap& map, double pixelDelta);

// A segment cut to a rectangle (Liang-Barsky); nothing when it misses the rectangle.
struct Segment {
    long double X1, Y1, X2, Y2;
};
std::optional<Segment> ClipSegment(Segment segment, long double left, long double top,
                                   long double right, long double bottom);
