// SPDX-License-Identifier: MIT
#include "chart/ChartScale.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// NaN compares false here, so it is refused along with the infinities and with long doubles beyond
// a double's range.
bool FitsDouble(long double value) {
    return std::fabs(value) <= DBL_MAX;
}

// The separator goes before a digit when the digits left, itself included, are a multiple of
// three: "1234567" is split with 6 and with 3 left, giving 1, 234 and 567. The test on i keeps
// "123" from starting with a separator.
std::string GroupDigits(const std::string& digits, const std::string& separator) {
    std::string grouped;
    const auto count = digits.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0) {
            grouped += separator;
        }
        grouped += digits[i];
    }
    return grouped;
}

} // namespace

// Empty when no list holds a finite point. The pointers are dereferenced unchecked, so none may be
// null.
std::optional<DataExtent> PointsExtent(std::span<const QVector<QPointF>* const> pointLists) {
    std::optional<DataExtent> extent;
    for (const QVector<QPointF>* points : pointLists) {
        for (const QPointF& point : *points) {
            // A point with one bad coordinate is dropped whole, so its finite coordinate does not
            // widen the other axis either.
            if (!std::isfinite(point.x()) || !std::isfinite(point.y())) {
                continue;
            }
            if (!extent) {
                extent = DataExtent{{point.x(), point.x()}, {point.y(), point.y()}};
                continue;
            }
            extent->X.Minimum = std::min(extent->X.Minimum, point.x());
            extent->X.Maximum = std::max(extent->X.Maximum, point.x());
            extent->Y.Minimum = std::min(extent->Y.Minimum, point.y());
            extent->Y.Maximum = std::max(extent->Y.Maximum, point.y());
        }
    }
    return extent;
}

// Rounds to three decimals, then drops trailing zeros: 1234.5 becomes "1234.500", then 1, the
// group separator, 234, the decimal point and 5.
QString FormatAxisLabel(double value, const QString& decimalPoint, const QString& groupSeparator) {
    // 309 integer digits at most for a finite double, a point and three decimals.
    char buffer[320];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::fixed, 3);
    const std::string text(buffer, result.ptr);
    const auto point = text.find('.');
    const std::string integerDigits = text.substr(0, point);
    std::string decimals = point == std::string::npos ? std::string() : text.substr(point + 1);
    while (!decimals.empty() && decimals.back() == '0') {
        decimals.pop_back();
    }
    // The sign is decided after rounding, so -0.0004 is labelled "0" and not "-0".
    const bool roundsToZero = integerDigits == "0" && decimals.empty();
    std::string formatted = std::signbit(value) && !roundsToZero ? "-" : "";
    formatted += GroupDigits(integerDigits, groupSeparator.toStdString());
    if (!decimals.empty()) {
        formatted += decimalPoint.toStdString() + decimals;
    }
    return QString::fromStdString(formatted);
}

ScaleMap::ScaleMap(AxisRange range, double startPixel, double endPixel)
    : range_(range), start_(startPixel), end_(endPixel) {}

// Linear in the value: with a range of 0 to 10 on pixels 100 to 300, 2.5 falls on 100 + 2.5 * 200
// / 10 = 150. The start pixel may be the larger one; the axis then runs backwards.
long double ScaleMap::ToPixel(double value) const {
    const long double span = static_cast<long double>(range_.Maximum) - range_.Minimum;
    // A range of a single value would divide by zero; it is drawn in the middle of the axis.
    if (span == 0.0L) {
        return (static_cast<long double>(start_) + end_) / 2.0L;
    }
    return start_ + (value - static_cast<long double>(range_.Minimum)) *
                        (static_cast<long double>(end_) - start_) / span;
}

long double ScaleMap::ToValue(double pixel) const {
    const long double pixels = static_cast<long double>(end_) - start_;
    if (pixels == 0.0L) {
        return range_.Minimum;
    }
    return range_.Minimum + (pixel - static_cast<long double>(start_)) *
                                (static_cast<long double>(range_.Maximum) - range_.Minimum) /
                                pixels;
}

// A zoom needs more than the minimum in both directions, while a single pixel left or up is enough
// to undo. With a minimum of 4, (10, 10) zooms, (10, 2) does nothing and (50, -1) undoes.
LeftDrag ClassifyLeftDrag(QPointF from, QPointF to, double minimumPixels) {
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    if (dx > minimumPixels && dy > minimumPixels) {
        return LeftDrag::Zoom;
    }
    if (dx < 0.0 || dy < 0.0) {
        return LeftDrag::UndoZoom;
    }
    return LeftDrag::None;
}

// The pixels may come in either order, since the values are sorted afterwards.
std::optional<AxisRange> ZoomedRange(const ScaleMap& map, double pixelA, double pixelB) {
    const long double a = map.ToValue(pixelA);
    const long double b = map.ToValue(pixelB);
    if (!FitsDouble(a) || !FitsDouble(b)) {
        return std::nullopt;
    }
    return AxisRange{static_cast<double>(std::min(a, b)), static_cast<double>(std::max(a, b))};
}

std::optional<AxisRange> PannedRange(const ScaleMap& map, double pixelDelta) {
    const long double pixels = static_cast<long double>(map.EndPixel()) - map.StartPixel();
    const AxisRange range = map.Range();
    if (pixels == 0.0L) {
        return range;
    }
    // The range moves against the drag so that the curve follows the pointer: 0 to 10 over 200
    // pixels, dragged by 20, becomes -1 to 9. On a backwards axis the negative pixel span turns
    // the sign.
    const long double shift =
        -pixelDelta * (static_cast<long double>(range.Maximum) - range.Minimum) / pixels;
    const long double minimum = range.Minimum + shift;
    const long double maximum = range.Maximum + shift;
    if (!FitsDouble(minimum) || !FitsDouble(maximum)) {
        return std::nullopt;
    }
    return AxisRange{static_cast<double>(minimum), static_cast<double>(maximum)};
}

// Liang-Barsky clipping: t runs from 0 at the first end to 1 at the second, and each edge narrows
// the part kept. From (0, 5) to (10, 5) in a box with x from 2 to 6, the left edge gives enter =
// 0.2 and the right one leave = 0.6, so x runs from 2 to 6.
std::optional<Segment> ClipSegment(Segment segment, long double left, long double top,
                                   long double right, long double bottom) {
    const long double dx = segment.X2 - segment.X1;
    const long double dy = segment.Y2 - segment.Y1;
    long double enter = 0.0L;
    long double leave = 1.0L;
    const long double p[4] = {-dx, dx, -dy, dy};
    const long double q[4] = {segment.X1 - left, right - segment.X1, segment.Y1 - top,
                              bottom - segment.Y1};
    for (int edge = 0; edge < 4; ++edge) {
        // Parallel to this edge: the segment is wholly outside it or not cut by it, and dividing
        // by zero is avoided. One lying on the edge is kept.
        if (p[edge] == 0.0L) {
            if (q[edge] < 0.0L) {
                return std::nullopt;
            }
            continue;
        }
        const long double t = q[edge] / p[edge];
        if (p[edge] < 0.0L) {
            enter = std::max(enter, t);
        } else {
            leave = std::min(leave, t);
        }
    }
    if (enter > leave) {
        return std::nullopt;
    }
    // Uncut ends are kept exactly, so that neighbouring segments still meet and join.
    Segment clipped = segment;
    if (enter > 0.0L) {
        clipped.X1 = segment.X1 + enter * dx;
        clipped.Y1 = segment.Y1 + enter * dy;
    }
    if (leave < 1.0L) {
        // Measured from the original first end, as t is, not from the one already moved.
        clipped.X2 = segment.X1 + leave * dx;
        clipped.Y2 = segment.Y1 + leave * dy;
    }
    return clipped;
}
