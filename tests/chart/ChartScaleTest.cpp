// SPDX-License-Identifier: MIT
#include "chart/ChartScale.h"

#include <QTest>

#include <cfloat>
#include <cmath>
#include <limits>

// Checks a chart's axis arithmetic against tables of worked values: the extent of points, label
// text, mapping between values and pixels, telling drags apart, zooming, panning and clipping. Qt
// Test calls a _data function first, then its partner once per row, and the partner fetches the
// columns by name. Zooming and panning both start from a ScaleMap, so a failure in the scaleMap
// rows can show up in theirs too. Column types that Qt does not know are declared as metatypes
// here, before any table names them.
Q_DECLARE_METATYPE(AxisRange)
Q_DECLARE_METATYPE(LeftDrag)
Q_DECLARE_METATYPE(std::optional<AxisRange>)
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

// The tolerance is relative, so values near 1e-300 are held as strictly as values near 1000. It
// shrinks to nothing at zero: when one side is 0 the other must be exactly 0. A NaN on either side
// compares false and fails the row.
bool Near(long double actual, long double expected) {
    const long double scale = std::max(std::fabs(actual), std::fabs(expected));
    return std::fabs(actual - expected) <= scale * 1e-12L;
}

QByteArray Describe(long double actual, long double expected) {
    // Seventeen significant digits tell any two doubles apart, though a difference finer than a
    // double is lost in the cast.
    return QByteArray::number(static_cast<double>(actual), 'g', 17) +
           " != " + QByteArray::number(static_cast<double>(expected), 'g', 17);
}

QByteArray Describe(const std::optional<AxisRange>& range) {
    if (!range) {
        return "none";
    }
    return QByteArray::number(range->Minimum, 'g', 17) + " .. " +
           QByteArray::number(range->Maximum, 'g', 17);
}

bool Near(const std::optional<AxisRange>& actual, const std::optional<AxisRange>& expected) {
    // Two empty ranges match, and an empty one never matches a filled one. Returning here also
    // keeps the dereferences below valid.
    if (!actual || !expected) {
        return actual.has_value() == expected.has_value();
    }
    return Near(actual->Minimum, expected->Minimum) && Near(actual->Maximum, expected->Maximum);
}

} // namespace

// The slots pair up by name: pointsExtent_data fills the table for pointsExtent, and so on.
// Renaming one of a pair without the other leaves the test without its rows.
class ChartScaleTest : public QObject {
    Q_OBJECT
private slots:
    void pointsExtent_data();
    void pointsExtent();
    void formatAxisLabel_data();
    void formatAxisLabel();
    void scaleMap_data();
    void scaleMap();
    void classifyLeftDrag_data();
    void classifyLeftDrag();
    void zoomedRange_data();
    void zoomedRange();
    void pannedRange_data();
    void pannedRange();
    void clipSegment_data();
    void clipSegment();
};

void ChartScaleTest::pointsExtent_data() {
    QTest::addColumn<QVector<QPointF>>("first");
    QTest::addColumn<QVector<QPointF>>("second");
    QTest::addColumn<bool>("found");
    QTest::addColumn<AxisRange>("x");
    QTest::addColumn<AxisRange>("y");

    const QVector<QPointF> none;
    // Rows that expect no extent still fill the x and y columns, since a row needs a value for
    // each column; the test does not read them.
    QTest::newRow("no points") << none << none << false << AxisRange{} << AxisRange{};
    QTest::newRow("one point") << QVector<QPointF>{{3, -4}} << none << true << AxisRange{3, 3}
                               << AxisRange{-4, -4};
    QTest::newRow("equal values") << QVector<QPointF>{{0, 0}, {1, 0}, {2, 0}} << none << true
                                  << AxisRange{0, 2} << AxisRange{0, 0};
    QTest::newRow("negative only")
        << QVector<QPointF>{{0, -3}, {1, -7.5}} << QVector<QPointF>{{2, -0.25}} << true
        << AxisRange{0, 2} << AxisRange{-7.5, -0.25};
    QTest::newRow("all lists count") << QVector<QPointF>{{0, 1}} << QVector<QPointF>{{99, -2}}
                                     << true << AxisRange{0, 99} << AxisRange{-2, 1};
    QTest::newRow("empty list among others")
        << none << QVector<QPointF>{{5, 6}, {7, 8}} << true << AxisRange{5, 7} << AxisRange{6, 8};
    QTest::newRow("double limits") << QVector<QPointF>{{0, -DBL_MAX}, {1, DBL_MAX}} << none << true
                                   << AxisRange{0, 1} << AxisRange{-DBL_MAX, DBL_MAX};
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One coordinate that is not finite drops the whole point: (nan, 9) must not raise the y
    // maximum to 9, nor (infinity, 5) to 5. Only (0, 1) and (4, -2) remain, giving 0 .. 4 and -2
    // .. 1.
    QTest::newRow("points without a place left out")
        << QVector<QPointF>{{0, 1}, {1, infinity}, {2, -infinity}, {3, nan}, {nan, 9}, {4, -2}}
        << QVector<QPointF>{{infinity, 5}} << true << AxisRange{0, 4} << AxisRange{-2, 1};
    QTest::newRow("no point with a place")
        << QVector<QPointF>{{0, infinity}, {1, nan}} << none << false << AxisRange{} << AxisRange{};
    QTest::newRow("tiny magnitudes") << QVector<QPointF>{{0, 1e-300}, {1, -4.9e-324}} << none
                                     << true << AxisRange{0, 1} << AxisRange{-4.9e-324, 1e-300};
}

void ChartScaleTest::pointsExtent() {
    QFETCH(QVector<QPointF>, first);
    QFETCH(QVector<QPointF>, second);
    QFETCH(bool, found);
    QFETCH(AxisRange, x);
    QFETCH(AxisRange, y);

    const QVector<QPointF>* lists[] = {&first, &second};
    const auto extent = PointsExtent(lists);
    // QCOMPARE returns from the test when it fails, so the extent is not dereferenced below when
    // it is unexpectedly empty.
    QCOMPARE(extent.has_value(), found);
    if (found) {
        // Compared exactly, without Near: the bounds are coordinates picked from the points, so no
        // rounding is expected.
        QVERIFY(extent->X == x);
        QVERIFY(extent->Y == y);
    }
}

void ChartScaleTest::formatAxisLabel_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("decimalPoint");
    QTest::addColumn<QString>("groupSeparator");
    QTest::addColumn<QString>("expected");

    const QString point = ".";
    const QString comma = ",";
    const QString space = QStringLiteral("\u00a0");
    QTest::newRow("zero") << 0.0 << point << comma << "0";
    QTest::newRow("negative zero") << -0.0 << point << comma << "0";
    QTest::newRow("integer") << 7.0 << point << comma << "7";
    QTest::newRow("no group below a thousand") << 999.0 << point << comma << "999";
    QTest::newRow("one group") << 1000.0 << point << comma << "1,000";
    QTest::newRow("several groups") << 1234567.0 << point << comma << "1,234,567";
    QTest::newRow("point and comma") << 1234567.891 << point << comma << "1,234,567.891";
    QTest::newRow("comma and space")
        << 1234567.891 << comma << space << QStringLiteral("1\u00a0234\u00a0567,891");
    QTest::newRow("trailing zeros dropped") << 2.5 << comma << space << "2,5";
    QTest::newRow("rounded to three decimals") << 12.3456 << point << comma << "12.346";
    // Grouping has to follow rounding: 999.9996 has three integer digits, but becomes 1000.000 at
    // three decimals and then needs a separator.
    QTest::newRow("rounded up into a group") << 999.9996 << point << comma << "1,000";
    QTest::newRow("leading zero kept") << 0.125 << point << comma << "0.125";
    QTest::newRow("below a thousandth") << 0.0004 << point << comma << "0";
    QTest::newRow("just above half a thousandth") << 0.0005 << point << comma << "0.001";
    QTest::newRow("negative") << -1.5 << point << comma << "-1.5";
    QTest::newRow("negative grouped")
        << -1234.5 << comma << space << QStringLiteral("-1\u00a0234,5");
    // The sign must be settled after rounding as well, or this would read "-0".
    QTest::newRow("negative rounding to zero") << -0.0004 << point << comma << "0";
    QTest::newRow("tiny") << 1e-300 << point << comma << "0";
    QTest::newRow("large") << 1e15 << point << comma << "1,000,000,000,000,000";
}

void ChartScaleTest::formatAxisLabel() {
    QFETCH(double, value);
    QFETCH(QString, decimalPoint);
    QFETCH(QString, groupSeparator);
    QFETCH(QString, expected);

    QCOMPARE(FormatAxisLabel(value, decimalPoint, groupSeparator), expected);
}

void ChartScaleTest::scaleMap_data() {
    QTest::addColumn<AxisRange>("range");
    QTest::addColumn<double>("startPixel");
    QTest::addColumn<double>("endPixel");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("pixel");

    QTest::newRow("bottom axis start") << AxisRange{0, 99} << 37.0 << 743.0 << 0.0 << 37.0;
    QTest::newRow("bottom axis end") << AxisRange{0, 99} << 37.0 << 743.0 << 99.0 << 743.0;
    // 49.5 is half of 0 .. 99, so it lands half of the 706 pixels past 37: 37 + 353 = 390.
    QTest::newRow("bottom axis middle") << AxisRange{0, 99} << 37.0 << 743.0 << 49.5 << 390.0;
    QTest::newRow("left axis minimum at the bottom")
        << AxisRange{-2, 12} << 400.0 << 40.0 << -2.0 << 400.0;
    QTest::newRow("left axis maximum at the top")
        << AxisRange{-2, 12} << 400.0 << 40.0 << 12.0 << 40.0;
    // The start pixel belongs to the minimum, so an upright axis passes the larger pixel first. 5
    // lies 7 / 14 of the way up, and 400 - 180 = 220.
    QTest::newRow("left axis inside") << AxisRange{-2, 12} << 400.0 << 40.0 << 5.0 << 220.0;
    // Values past the end are extrapolated, not clamped; zooming and panning rely on this for
    // pixels off the axis.
    QTest::newRow("outside the range") << AxisRange{0, 10} << 0.0 << 100.0 << 20.0 << 200.0;
    // The span here is twice DBL_MAX, which overflows a double, yet the middle must still come out
    // as 500 and map back to exactly 0.
    QTest::newRow("double limits") << AxisRange{-DBL_MAX, DBL_MAX} << 0.0 << 1000.0 << 0.0 << 500.0;
    QTest::newRow("tiny range") << AxisRange{0, 1e-300} << 0.0 << 100.0 << 5e-301 << 50.0;
}

void ChartScaleTest::scaleMap() {
    QFETCH(AxisRange, range);
    QFETCH(double, startPixel);
    QFETCH(double, endPixel);
    QFETCH(double, value);
    QFETCH(double, pixel);

    const ScaleMap map(range, startPixel, endPixel);
    // Each row is checked in both directions, so its value and pixel must determine each other; a
    // range of zero width would not fit this table.
    QVERIFY2(Near(map.ToPixel(value), pixel), Describe(map.ToPixel(value), pixel));
    QVERIFY2(Near(map.ToValue(pixel), value), Describe(map.ToValue(pixel), value));
}

void ChartScaleTest::classifyLeftDrag_data() {
    QTest::addColumn<QPointF>("delta");
    QTest::addColumn<LeftDrag>("expected");

    QTest::newRow("down right beyond 16") << QPointF(17, 17) << LeftDrag::Zoom;
    QTest::newRow("long down right") << QPointF(300, 200) << LeftDrag::Zoom;
    // A zoom needs more than 16 pixels both across and down, so 100 one way does not make up for
    // 16 the other.
    QTest::newRow("16 across") << QPointF(16, 100) << LeftDrag::None;
    QTest::newRow("16 down") << QPointF(100, 16) << LeftDrag::None;
    QTest::newRow("16 both") << QPointF(16, 16) << LeftDrag::None;
    QTest::newRow("click") << QPointF(0, 0) << LeftDrag::None;
    // One negative direction is enough for an undo, even by a single pixel and whatever the other
    // direction is.
    QTest::newRow("left") << QPointF(-1, 50) << LeftDrag::UndoZoom;
    QTest::newRow("up") << QPointF(50, -1) << LeftDrag::UndoZoom;
    QTest::newRow("up left") << QPointF(-30, -30) << LeftDrag::UndoZoom;
}

void ChartScaleTest::classifyLeftDrag() {
    QFETCH(QPointF, delta);
    QFETCH(LeftDrag, expected);

    // Starting away from the origin shows that the difference between the points decides, not
    // where the drag ends.
    const QPointF from(200, 150);
    QCOMPARE(ClassifyLeftDrag(from, from + delta), expected);
}

void ChartScaleTest::zoomedRange_data() {
    QTest::addColumn<AxisRange>("range");
    QTest::addColumn<double>("startPixel");
    QTest::addColumn<double>("endPixel");
    QTest::addColumn<double>("pixelA");
    QTest::addColumn<double>("pixelB");
    QTest::addColumn<std::optional<AxisRange>>("expected");

    QTest::newRow("horizontal") << AxisRange{0, 99} << 0.0 << 99.0 << 20.0 << 60.0
                                << std::optional(AxisRange{20, 60});
    QTest::newRow("pixels in either order")
        << AxisRange{0, 99} << 0.0 << 99.0 << 60.0 << 20.0 << std::optional(AxisRange{20, 60});
    // Pixel 30 maps to 7 and pixel 70 to 3, so the ends must be sorted by value after mapping;
    // sorting the pixels alone would turn the range upside down.
    QTest::newRow("vertical, top pixel is the maximum")
        << AxisRange{0, 10} << 100.0 << 0.0 << 30.0 << 70.0 << std::optional(AxisRange{3, 7});
    QTest::newRow("zero range stays")
        << AxisRange{4, 4} << 100.0 << 0.0 << 30.0 << 70.0 << std::optional(AxisRange{4, 4});
    // Pixel -100 lies a full span below the minimum, at about -3 * DBL_MAX. No double can hold
    // that, so the result is empty rather than infinite.
    QTest::newRow("beyond the double range") << AxisRange{-DBL_MAX, DBL_MAX} << 0.0 << 100.0
                                             << -100.0 << 50.0 << std::optional<AxisRange>();
}

void ChartScaleTest::zoomedRange() {
    QFETCH(AxisRange, range);
    QFETCH(double, startPixel);
    QFETCH(double, endPixel);
    QFETCH(double, pixelA);
    QFETCH(double, pixelB);
    QFETCH(std::optional<AxisRange>, expected);

    const auto zoomed = ZoomedRange(ScaleMap(range, startPixel, endPixel), pixelA, pixelB);
    QVERIFY2(Near(zoomed, expected), Describe(zoomed) + " != " + Describe(expected));
}

void ChartScaleTest::pannedRange_data() {
    QTest::addColumn<AxisRange>("range");
    QTest::addColumn<double>("startPixel");
    QTest::addColumn<double>("endPixel");
    QTest::addColumn<double>("delta");
    QTest::addColumn<std::optional<AxisRange>>("expected");

    // The content follows the pointer: 20 of 200 pixels is a tenth of the span of 100, so both
    // ends move down by 10.
    QTest::newRow("drag right shows smaller values")
        << AxisRange{0, 100} << 0.0 << 200.0 << 20.0 << std::optional(AxisRange{-10, 90});
    QTest::newRow("drag left shows larger values")
        << AxisRange{0, 100} << 0.0 << 200.0 << -20.0 << std::optional(AxisRange{10, 110});
    // Here pixels grow as values shrink, so a positive delta of 10 raises both ends by 1.
    QTest::newRow("drag down shows larger values")
        << AxisRange{0, 10} << 100.0 << 0.0 << 10.0 << std::optional(AxisRange{1, 11});
    QTest::newRow("zero range stays")
        << AxisRange{5, 5} << 100.0 << 0.0 << 10.0 << std::optional(AxisRange{5, 5});
    // Start and end pixel coincide, so there is no value per pixel to compute, and the range has
    // to come back unchanged.
    QTest::newRow("no pixels") << AxisRange{0, 1} << 50.0 << 50.0 << 10.0
                               << std::optional(AxisRange{0, 1});
    // The shift is the whole span, 0.7e308. The minimum would still fit at 1.7e308, but the
    // maximum of 2.4e308 would not, and one such end empties the result.
    QTest::newRow("beyond the double range")
        << AxisRange{1e308, 1.7e308} << 0.0 << 100.0 << -100.0 << std::optional<AxisRange>();
}

void ChartScaleTest::pannedRange() {
    QFETCH(AxisRange, range);
    QFETCH(double, startPixel);
    QFETCH(double, endPixel);
    QFETCH(double, delta);
    QFETCH(std::optional<AxisRange>, expected);

    const auto panned = PannedRange(ScaleMap(range, startPixel, endPixel), delta);
    QVERIFY2(Near(panned, expected), Describe(panned) + " != " + Describe(expected));
}

void ChartScaleTest::clipSegment_data() {
    QTest::addColumn<QLineF>("segment");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QLineF>("expected");

    // The rectangle is 0 .. 100 across and down.
    QTest::newRow("inside") << QLineF(10, 10, 90, 50) << true << QLineF(10, 10, 90, 50);
    QTest::newRow("crossing the left edge")
        << QLineF(-50, 50, 50, 50) << true << QLineF(0, 50, 50, 50);
    // The line rises 1 for every 2 across, so it meets x = 0 at y = 50 and x = 100 at y = 100. The
    // clipped ends keep the direction of the segment.
    QTest::newRow("through both sides")
        << QLineF(-100, 0, 200, 150) << true << QLineF(0, 50, 100, 100);
    QTest::newRow("outside") << QLineF(110, 10, 150, 90) << false << QLineF();
    QTest::newRow("vertical outside") << QLineF(-5, 10, -5, 90) << false << QLineF();
    // The segment's bounding box overlaps the rectangle, but its points satisfy x + y = -5, which
    // none inside do. Testing the ends against each edge separately would not reject it.
    QTest::newRow("passing a corner") << QLineF(-10, 5, 5, -10) << false << QLineF();
    QTest::newRow("a point inside") << QLineF(30, 30, 30, 30) << true << QLineF(30, 30, 30, 30);
}

void ChartScaleTest::clipSegment() {
    QFETCH(QLineF, segment);
    QFETCH(bool, visible);
    QFETCH(QLineF, expected);

    const auto clipped =
        ClipSegment({segment.x1(), segment.y1(), segment.x2(), segment.y2()}, 0, 0, 100, 100);
    QCOMPARE(clipped.has_value(), visible);
    if (visible) {
        QCOMPARE(QLineF(static_cast<double>(clipped->X1), static_cast<double>(clipped->Y1),
                        static_cast<double>(clipped->X2), static_cast<double>(clipped->Y2)),
                 expected);
    }
}

// No application object is created, as these tests only compute and need neither a window nor
// fonts.
QTEST_APPLESS_MAIN(ChartScaleTest)
#include "ChartScaleTest.moc"
