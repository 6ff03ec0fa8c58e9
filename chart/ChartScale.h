// SPDX-License-Identifier: MIT
#pragma once

#include <QPointF>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>
#include <span>
#include <vector>

// The chart's scale arithmetic, free of any painting, so each rule can be checked alone.
// Intermediates are long double: the x87 exponent range holds differences and quotients of
// doubles near the double limits (1e308 - -1e308, 1e308 / 1e-300) without overflowing.

struct AxisRange {
    double Minimum = 0.0;
    double Maximum = 0.0;

    bool operator==(const AxisRange&) const = default;
};

struct DataExtent {
    AxisRange X;
    AxisRange Y;

    bool operator==(const DataExtent&) const = default;
};

// Smallest and largest X and Y over all points of all lists; nothing when there is no point.
std::optional<DataExtent> PointsExtent(std::span<const QVector<QPointF>* const> pointLists);

// The label step, a 1, 2 or 5 times a power of ten, chosen as the smallest such step that
// keeps labelPixels between neighbouring labels on an axis of axisPixels. 0 for an empty range.
long double LabelIncrement(AxisRange range, double axisPixels, double labelPixels);

// The multiples of the increment inside the range, ascending; the single value of a zero
// range. Never more than maximumCount values, however small the increment.
std::vector<double> LabelValues(AxisRange range, long double increment, int maximumCount);

// An axis never carries more labels than this, however small the step.
constexpr int kMaximumTicks = 1000;

// The label values of an axis whose labels stand one above the other, labelHeight pixels each
// with half as much again between neighbours; none while the range is empty of points.
std::vector<double> StackedTicks(AxisRange range, double axisPixels, int labelHeight);

// The label values of an axis whose labels stand side by side, labelWidth(value) pixels wide
// with gap pixels between neighbours. The widest label is known only once the values are, so the
// step is chosen for the range's ends first and chosen again, at most twice, while the labels
// came out wider than that.
std::vector<double> SideBySideTicks(AxisRange range, double axisPixels, int gap,
                                    const std::function<int(double)>& labelWidth);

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
