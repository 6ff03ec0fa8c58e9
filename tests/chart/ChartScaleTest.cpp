// SPDX-License-Identifier: MIT
#include "chart/ChartScale.h"

#include <QTest>

#include <cfloat>
#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(AxisRange)
Q_DECLARE_METATYPE(LeftDrag)
Q_DECLARE_METATYPE(std::optional<AxisRange>)
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

bool Near(long double actual, long double expected) {
    const long double scale = std::max(std::fabs(actual), std::fabs(expected));
    return std::fabs(actual - expected) <= scale * 1e-12L;
}

QByteArray Describe(long double actual, long double expected) {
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
    if (!actual || !expected) {
        return actual.has_value() == expected.has_value();
    }
    return Near(actual->Minimum, expected->Minimum) && Near(actual->Maximum, expected->Maximum);
}

} // namespace

class ChartScaleTest : public QObject {
    Q_OBJECT
private slots:
    void pointsExtent_data();
    void pointsExtent();
    void labelIncrement_data();
    void labelIncrement();
    void labelValues_data();
    void labelValues();
    void labelValuesStayOrderedAndBounded_data();
    void labelValuesStayOrderedAndBounded();
    void sideBySideTicksLeaveRoomForTheWidestLabel_data();
    void sideBySideTicksLeaveRoomForTheWidestLabel();
    void stackedTicksLeaveHalfALineBetweenLabels();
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
    QCOMPARE(extent.has_value(), found);
    if (found) {
        QVERIFY(extent->X == x);
        QVERIFY(extent->Y == y);
    }
}

void ChartScaleTest::labelIncrement_data() {
    QTest::addColumn<AxisRange>("range");
    QTest::addColumn<double>("axisPixels");
    QTest::addColumn<double>("labelPixels");
    QTest::addColumn<double>("expected");

    QTest::newRow("steps of the bottom axis") << AxisRange{0, 99} << 700.0 << 25.0 << 5.0;
    QTest::newRow("needed step exactly nice") << AxisRange{0, 100} << 100.0 << 10.0 << 10.0;
    QTest::newRow("just above a nice step") << AxisRange{0, 100} << 100.0 << 10.5 << 20.0;
    QTest::newRow("step of two") << AxisRange{-2, 12} << 350.0 << 40.0 << 2.0;
    QTest::newRow("negative only") << AxisRange{-0.9, -0.1} << 300.0 << 18.0 << 0.05;
    QTest::newRow("zero range") << AxisRange{5, 5} << 300.0 << 18.0 << 0.0;
    QTest::newRow("reversed range") << AxisRange{5, 4} << 300.0 << 18.0 << 0.0;
    QTest::newRow("wider than the double range")
        << AxisRange{-DBL_MAX, DBL_MAX} << 300.0 << 18.0 << 5e307;
    QTest::newRow("tiny range") << AxisRange{0, 1e-300} << 300.0 << 15.0 << 5e-302;
    QTest::newRow("tiny range between nice steps")
        << AxisRange{0, 1e-300} << 300.0 << 7.0 << 5e-302;
    QTest::newRow("denormal range") << AxisRange{0, 4.9e-324} << 300.0 << 18.0 << 0.0;
    QTest::newRow("no pixels at all") << AxisRange{0, 10} << 0.0 << 0.0 << 10.0;
}

void ChartScaleTest::labelIncrement() {
    QFETCH(AxisRange, range);
    QFETCH(double, axisPixels);
    QFETCH(double, labelPixels);
    QFETCH(double, expected);

    const long double increment = LabelIncrement(range, axisPixels, labelPixels, kChartSteps);
    if (QByteArray(QTest::currentDataTag()) == "denormal range") {
        // 4.9e-324 * 18 / 300 lies below every double; the step only has to be a positive one
        // that keeps the labels apart.
        QVERIFY(increment > 0.0L);
        QVERIFY(increment * 300.0L / range.Maximum >= 18.0L);
        return;
    }
    QVERIFY2(Near(increment, expected), Describe(increment, expected));
}

void ChartScaleTest::labelValues_data() {
    QTest::addColumn<AxisRange>("range");
    QTest::addColumn<double>("increment");
    QTest::addColumn<int>("maximumCount");
    QTest::addColumn<std::vector<double>>("expected");

    QTest::newRow("ends on multiples")
        << AxisRange{0, 10} << 2.0 << 100 << std::vector<double>{0, 2, 4, 6, 8, 10};
    QTest::newRow("ends between multiples")
        << AxisRange{-3.5, 3.5} << 1.0 << 100 << std::vector<double>{-3, -2, -1, 0, 1, 2, 3};
    QTest::newRow("decimal steps")
        << AxisRange{0.1, 0.3} << 0.1 << 100 << std::vector<double>{0.1, 0.2, 0.3};
    QTest::newRow("negative only")
        << AxisRange{-7.9, -6.1} << 0.5 << 100 << std::vector<double>{-7.5, -7, -6.5};
    QTest::newRow("zero range") << AxisRange{5, 5} << 0.0 << 100 << std::vector<double>{5};
    QTest::newRow("no increment") << AxisRange{1, 2} << 0.0 << 100 << std::vector<double>{1};
    QTest::newRow("reversed range") << AxisRange{2, 1} << 1.0 << 100 << std::vector<double>{};
    QTest::newRow("too many thinned by tens")
        << AxisRange{0, 1e6} << 1.0 << 100
        << std::vector<double>{0, 1e5, 2e5, 3e5, 4e5, 5e5, 6e5, 7e5, 8e5, 9e5, 1e6};
    QTest::newRow("double limits")
        << AxisRange{-DBL_MAX, DBL_MAX} << 1e308 << 100 << std::vector<double>{-1e308, 0, 1e308};
}

void ChartScaleTest::labelValues() {
    QFETCH(AxisRange, range);
    QFETCH(double, increment);
    QFETCH(int, maximumCount);
    QFETCH(std::vector<double>, expected);

    const std::vector<double> values =
        LabelValues(range, increment, TickEnds::Inside, maximumCount);
    QCOMPARE(values.size(), expected.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        QVERIFY2(Near(values[i], expected[i]), Describe(values[i], expected[i]));
    }
}

void ChartScaleTest::labelValuesStayOrderedAndBounded_data() {
    QTest::addColumn<AxisRange>("range");
    QTest::addColumn<double>("increment");

    QTest::newRow("step below the resolution of the values") << AxisRange{1e15, 1e15 + 1} << 1e-20;
    QTest::newRow("one unit in the last place")
        << AxisRange{1.0, std::nextafter(1.0, 2.0)} << 1e-18;
    QTest::newRow("huge count") << AxisRange{-DBL_MAX, DBL_MAX} << 1e-300;
    QTest::newRow("tiny range, tiny step") << AxisRange{-1e-300, 1e-300} << 1e-302;
}

void ChartScaleTest::labelValuesStayOrderedAndBounded() {
    QFETCH(AxisRange, range);
    QFETCH(double, increment);

    const int maximumCount = 50;
    const std::vector<double> values =
        LabelValues(range, increment, TickEnds::Inside, maximumCount);
    QVERIFY(!values.empty());
    QVERIFY(static_cast<int>(values.size()) <= maximumCount);
    for (std::size_t i = 0; i < values.size(); ++i) {
        QVERIFY(std::isfinite(values[i]));
        QVERIFY(values[i] >= range.Minimum && values[i] <= range.Maximum);
        if (i > 0) {
            QVERIFY(values[i] > values[i - 1]);
        }
    }
}

void ChartScaleTest::sideBySideTicksLeaveRoomForTheWidestLabel_data() {
    QTest::addColumn<AxisRange>("range");
    QTest::addColumn<int>("endWidth");
    QTest::addColumn<int>("innerWidth");
    QTest::newRow("every label alike") << AxisRange{0, 99} << 30 << 30;
    QTest::newRow("ends narrower than the labels between") << AxisRange{0, 99} << 6 << 40;
    QTest::newRow("ends wider than the labels between") << AxisRange{-5000, 5000} << 60 << 20;
}

// The step is chosen for the range's ends first; labels between them that come out wider make it
// choose again, so that no two labels touch.
void ChartScaleTest::sideBySideTicksLeaveRoomForTheWidestLabel() {
    QFETCH(AxisRange, range);
    QFETCH(int, endWidth);
    QFETCH(int, innerWidth);

    const double pixels = 600.0;
    const int gap = 10;
    const auto width = [&](double value) {
        return value == range.Minimum || value == range.Maximum ? endWidth : innerWidth;
    };
    const std::vector<double> values = SideBySideTicks(range, pixels, gap, width, kChartSteps);
    QVERIFY(values.size() >= 2);
    const long double pixelsPerUnit =
        pixels / (static_cast<long double>(range.Maximum) - range.Minimum);
    for (std::size_t i = 1; i < values.size(); ++i) {
        const long double apart =
            (values[i] - static_cast<long double>(values[i - 1])) * pixelsPerUnit;
        const int needed = std::max(width(values[i]), width(values[i - 1])) + gap;
        QVERIFY2(apart >= needed,
                 qPrintable(QString::number(values[i - 1]) + " / " + QString::number(values[i])));
    }
}

void ChartScaleTest::stackedTicksLeaveHalfALineBetweenLabels() {
    const AxisRange range{-2.0, 12.0};
    const double pixels = 400.0;
    const int height = 14;
    const std::vector<double> values = StackedTicks(range, pixels, height, kChartSteps);
    QVERIFY(values.size() >= 2);
    for (std::size_t i = 1; i < values.size(); ++i) {
        QVERIFY((values[i] - values[i - 1]) * pixels / (range.Maximum - range.Minimum) >=
                height * 1.5);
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
    QTest::newRow("rounded up into a group") << 999.9996 << point << comma << "1,000";
    QTest::newRow("leading zero kept") << 0.125 << point << comma << "0.125";
    QTest::newRow("below a thousandth") << 0.0004 << point << comma << "0";
    QTest::newRow("just above half a thousandth") << 0.0005 << point << comma << "0.001";
    QTest::newRow("negative") << -1.5 << point << comma << "-1.5";
    QTest::newRow("negative grouped")
        << -1234.5 << comma << space << QStringLiteral("-1\u00a0234,5");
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
    QTest::newRow("bottom axis middle") << AxisRange{0, 99} << 37.0 << 743.0 << 49.5 << 390.0;
    QTest::newRow("left axis minimum at the bottom")
        << AxisRange{-2, 12} << 400.0 << 40.0 << -2.0 << 400.0;
    QTest::newRow("left axis maximum at the top")
        << AxisRange{-2, 12} << 400.0 << 40.0 << 12.0 << 40.0;
    QTest::newRow("left axis inside") << AxisRange{-2, 12} << 400.0 << 40.0 << 5.0 << 220.0;
    QTest::newRow("outside the range") << AxisRange{0, 10} << 0.0 << 100.0 << 20.0 << 200.0;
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
    QVERIFY2(Near(map.ToPixel(value), pixel), Describe(map.ToPixel(value), pixel));
    QVERIFY2(Near(map.ToValue(pixel), value), Describe(map.ToValue(pixel), value));
}

void ChartScaleTest::classifyLeftDrag_data() {
    QTest::addColumn<QPointF>("delta");
    QTest::addColumn<LeftDrag>("expected");

    QTest::newRow("down right beyond 16") << QPointF(17, 17) << LeftDrag::Zoom;
    QTest::newRow("long down right") << QPointF(300, 200) << LeftDrag::Zoom;
    QTest::newRow("16 across") << QPointF(16, 100) << LeftDrag::None;
    QTest::newRow("16 down") << QPointF(100, 16) << LeftDrag::None;
    QTest::newRow("16 both") << QPointF(16, 16) << LeftDrag::None;
    QTest::newRow("click") << QPointF(0, 0) << LeftDrag::None;
    QTest::newRow("left") << QPointF(-1, 50) << LeftDrag::UndoZoom;
    QTest::newRow("up") << QPointF(50, -1) << LeftDrag::UndoZoom;
    QTest::newRow("up left") << QPointF(-30, -30) << LeftDrag::UndoZoom;
}

void ChartScaleTest::classifyLeftDrag() {
    QFETCH(QPointF, delta);
    QFETCH(LeftDrag, expected);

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
    QTest::newRow("vertical, top pixel is the maximum")
        << AxisRange{0, 10} << 100.0 << 0.0 << 30.0 << 70.0 << std::optional(AxisRange{3, 7});
    QTest::newRow("zero range stays")
        << AxisRange{4, 4} << 100.0 << 0.0 << 30.0 << 70.0 << std::optional(AxisRange{4, 4});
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

    QTest::newRow("drag right shows smaller values")
        << AxisRange{0, 100} << 0.0 << 200.0 << 20.0 << std::optional(AxisRange{-10, 90});
    QTest::newRow("drag left shows larger values")
        << AxisRange{0, 100} << 0.0 << 200.0 << -20.0 << std::optional(AxisRange{10, 110});
    QTest::newRow("drag down shows larger values")
        << AxisRange{0, 10} << 100.0 << 0.0 << 10.0 << std::optional(AxisRange{1, 11});
    QTest::newRow("zero range stays")
        << AxisRange{5, 5} << 100.0 << 0.0 << 10.0 << std::optional(AxisRange{5, 5});
    QTest::newRow("no pixels") << AxisRange{0, 1} << 50.0 << 50.0 << 10.0
                               << std::optional(AxisRange{0, 1});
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
    QTest::newRow("through both sides")
        << QLineF(-100, 0, 200, 150) << true << QLineF(0, 50, 100, 100);
    QTest::newRow("outside") << QLineF(110, 10, 150, 90) << false << QLineF();
    QTest::newRow("vertical outside") << QLineF(-5, 10, -5, 90) << false << QLineF();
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

QTEST_APPLESS_MAIN(ChartScaleTest)
#include "ChartScaleTest.moc"
