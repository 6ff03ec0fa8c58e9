// SPDX-License-Identifier: MIT
// The tick engine every scale shares: its two step families, its two kinds of ends, log values,
// and a defined answer for every input. A loop that never ends shows as this program timing out
// (QTEST_FUNCTION_TIMEOUT, set where the test is registered).
#include "chart/Ticks.h"

#include <QTest>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

// Feeds the tick functions tables of ranges, steps and pixel sizes and checks the values that come
// back. A slot whose name ends in _data fills a table, and Qt Test runs the slot of the same name
// once per row, which reads its columns back with QFETCH; these macros let the three types be
// columns. Where the exact doubles matter, results are compared bit for bit, elsewhere within a
// relative tolerance, and where several answers would do, by rules such as order, count and room
// between labels.
Q_DECLARE_METATYPE(AxisRange)
Q_DECLARE_METATYPE(TickEnds)
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Bit for bit, so that a NaN or a negative zero among the values cannot pass unnoticed.
bool SameValues(const std::vector<double>& actual, const std::vector<double>& expected) {
    // The sizes come first because this form of std::equal reads as many elements from expected as
    // actual has, and would run past the end of a shorter one.
    return actual.size() == expected.size() &&
           std::equal(actual.begin(), actual.end(), expected.begin(),
                      [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; });
}

bool Near(long double actual, long double expected) {
    // The tolerance grows with the larger magnitude, so 5e-302 and 5e307 are held to the same
    // relative precision. Against an expected 0 an actual 1e-20 is allowed 1e-32 and fails, so
    // such rows demand an exact zero. A NaN fails too, as no comparison with it holds.
    const long double scale = std::max(std::fabs(actual), std::fabs(expected));
    return std::fabs(actual - expected) <= scale * 1e-12L;
}

QByteArray Describe(long double actual, long double expected) {
    // Seventeen significant digits tell any two doubles apart, so a mismatch in the last bit still
    // shows in the message.
    return QByteArray::number(static_cast<double>(actual), 'g', 17) +
           " != " + QByteArray::number(static_cast<double>(expected), 'g', 17);
}

QByteArray Describe(const std::vector<double>& values) {
    QByteArray text;
    for (const double value : values) {
        text += QByteArray::number(value, 'g', 17) + ' ';
    }
    // An empty list would otherwise leave the failure message blank.
    return text.isEmpty() ? QByteArray("none") : text;
}

} // namespace

// Q_OBJECT in a .cpp file needs the TicksTest.moc include at the end, which brings in the
// generated slot table. A new test has to be a private slot, or Qt Test does not find it.
class TicksTest : public QObject {
    Q_OBJECT

private slots:
    // The chart's steps, for the pixels of its axes.
    void labelIncrement_data();
    void labelIncrement();
    void chartLabelValues_data();
    void chartLabelValues();
    void labelValuesStayOrderedAndBounded_data();
    void labelValuesStayOrderedAndBounded();
    void sideBySideTicksLeaveRoomForTheWidestLabel_data();
    void sideBySideTicksLeaveRoomForTheWidestLabel();
    void stackedTicksLeaveHalfALineBetweenLabels();
    void gridAxisTicksLabelTheEndsAndRoundValuesApartFromThem_data();
    void gridAxisTicksLabelTheEndsAndRoundValuesApartFromThem();

    // The chart takes a step a rounding error short of a round one, the heat maps do not, and
    // only the heat maps step by 2.5.
    void roundStep_data() {
        QTest::addColumn<double>("needed");
        QTest::addColumn<double>("chart");
        QTest::addColumn<double>("round");
        QTest::newRow("exactly round") << 2.0 << 2.0 << 2.0;
        QTest::newRow("between 2 and 2.5") << 2.2 << 5.0 << 2.5;
        QTest::newRow("between 2.5 and 5") << 3.0 << 5.0 << 5.0;
        QTest::newRow("above 5, the next power") << 6.0 << 10.0 << 10.0;
        // Needed is about 2e-14 above 2, ten times what the check below tolerates, so a chart step
        // that merely handed needed back would fail; it has to be 2 itself.
        QTest::newRow("a rounding error above a round step") << 2.0 * (1.0 + 1e-14) << 2.0 << 2.5;
        // The choice made for 2.2, seven powers of ten lower.
        QTest::newRow("small") << 2.2e-7 << 5e-7 << 2.5e-7;
        // From here on there is no step to round up to, and the defined answer is 0.
        QTest::newRow("nothing needed") << 0.0 << 0.0 << 0.0;
        QTest::newRow("below zero") << -3.0 << 0.0 << 0.0;
        QTest::newRow("infinite") << kInfinity << 0.0 << 0.0;
        QTest::newRow("not a number") << kNaN << 0.0 << 0.0;
    }

    void roundStep() {
        QFETCH(double, needed);
        QFETCH(double, chart);
        QFETCH(double, round);
        // Relative to the expected step, with room for the rounding of a literal such as 2.5e-7.
        // An expected 0 leaves no tolerance, so the broken inputs must give exactly 0, and a NaN
        // fails.
        const auto near = [](long double actual, double expected) {
            return std::fabs(actual - expected) <= std::fabs(expected) * 1e-15L;
        };
        QVERIFY(near(RoundStep(needed, kChartSteps), chart));
        QVERIFY(near(RoundStep(needed, kRoundSteps), round));
    }

    // Inside: only multiples within the range; around: from the one at or below the minimum to
    // the one at or above the maximum. Any range, however broken, has a defined answer.
    void labelValues_data() {
        QTest::addColumn<AxisRange>("range");
        QTest::addColumn<double>("increment");
        QTest::addColumn<TickEnds>("ends");
        QTest::addColumn<std::vector<double>>("expected");
        const auto inside = TickEnds::Inside;
        const auto around = TickEnds::Around;
        QTest::newRow("inside a range between multiples")
            << AxisRange{0.3, 9.5} << 2.5 << inside << std::vector<double>{2.5, 5, 7.5};
        QTest::newRow("around a range between multiples")
            << AxisRange{0.3, 9.5} << 2.5 << around << std::vector<double>{0, 2.5, 5, 7.5, 10};
        // The upper end is -0.1 / 0.5 = -0.2, which rounds up to a negative zero; the bitwise
        // comparison accepts only the positive one.
        QTest::newRow("around a negative range, no negative zero")
            << AxisRange{-0.3, -0.1} << 0.5 << around << std::vector<double>{-0.5, 0};
        // A step of 1 gives 1,000,001 values against the limit of 20. A step of 1e4 still gives
        // 101, so 1e5 with its 11 values is the first power of ten that fits.
        QTest::newRow("around too many, thinned by tens")
            << AxisRange{0, 1e6} << 1.0 << around
            << std::vector<double>{0, 1e5, 2e5, 3e5, 4e5, 5e5, 6e5, 7e5, 8e5, 9e5, 1e6};
        // 1.7e308 / 5e307 = 3.4, so the multiple at or above the maximum is the fourth, 2e308,
        // which no double holds.
        QTest::newRow("around the double range leaves out what lies beyond")
            << AxisRange{0, 1.7e308} << 5e307 << around
            << std::vector<double>{0, 5e307, 1e308, 1.5e308};
        QTest::newRow("an infinite maximum has no values")
            << AxisRange{0, kInfinity} << 1.0 << inside << std::vector<double>{};
        QTest::newRow("an infinite minimum has no values")
            << AxisRange{-kInfinity, 3} << 1.0 << around << std::vector<double>{};
        QTest::newRow("both ends infinite have no values")
            << AxisRange{-kInfinity, kInfinity} << 1.0 << inside << std::vector<double>{};
        // Compare the infinite step over a finite range below, which keeps the minimum: a broken
        // range decides before a broken step does.
        QTest::newRow("an infinite point's range, its infinite step")
            << AxisRange{-2, kInfinity} << kInfinity << inside << std::vector<double>{};
        QTest::newRow("a range of not a number has no values")
            << AxisRange{kNaN, kNaN} << 1.0 << inside << std::vector<double>{};
        QTest::newRow("one end not a number has no values")
            << AxisRange{1, kNaN} << 1.0 << around << std::vector<double>{};
        QTest::newRow("an infinite step, the minimum alone")
            << AxisRange{-2, 3} << kInfinity << inside << std::vector<double>{-2};
        QTest::newRow("a step of not a number, the minimum alone")
            << AxisRange{-2, 3} << kNaN << around << std::vector<double>{-2};
    }

    void labelValues() {
        QFETCH(AxisRange, range);
        QFETCH(double, increment);
        QFETCH(TickEnds, ends);
        QFETCH(std::vector<double>, expected);
        // The limit of 20 comes into play only in the row thinned by tens; the other rows expect
        // five values at most.
        const std::vector<double> values = LabelValues(range, increment, ends, 20);
        QVERIFY2(SameValues(values, expected), Describe(values));
    }

    // The chart's axes ask through these two, with the pixels of their axis.
    void axisTicksOfABrokenRangeAreNone_data() {
        QTest::addColumn<AxisRange>("range");
        QTest::newRow("infinite maximum") << AxisRange{-1.5, kInfinity};
        QTest::newRow("infinite minimum") << AxisRange{-kInfinity, 4};
        QTest::newRow("both infinite") << AxisRange{-kInfinity, kInfinity};
        QTest::newRow("not a number") << AxisRange{kNaN, 2};
    }

    void axisTicksOfABrokenRangeAreNone() {
        QFETCH(AxisRange, range);
        QCOMPARE(LabelIncrement(range, 400.0, 20.0, kChartSteps), 0.0L);
        QVERIFY(StackedTicks(range, 400.0, 14, kChartSteps).empty());
        QVERIFY(SideBySideTicks(
                    range, 700.0, 14, [](double) { return 30; }, kChartSteps)
                    .empty());
        // These ranges have no logarithm at their minimum either, being negative or not a number
        // there.
        QVERIFY(LogValues(range).empty());
    }

    // Every power of ten up to six decades; beyond, every few, so that a scale across many
    // decades keeps a handful of labels. Over up to two decades 2 and 5 times them too.
    void logValues_data() {
        QTest::addColumn<AxisRange>("range");
        QTest::addColumn<std::vector<double>>("expected");
        // The ends reach outward to the nearest label, 2 at or below 3 and 50 at or above 40.
        QTest::newRow("two decades with 2 and 5")
            << AxisRange{3, 40} << std::vector<double>{2, 5, 10, 20, 50};
        QTest::newRow("three decades, powers only")
            << AxisRange{3, 4000} << std::vector<double>{1, 10, 100, 1000, 10000};
        QTest::newRow("six decades, every one")
            << AxisRange{1, 1e6} << std::vector<double>{1, 10, 100, 1e3, 1e4, 1e5, 1e6};
        // The spacing in these rows fits the decades divided by six, rounded up: 7 / 6 gives 2 and
        // 25 / 6 gives 5. Counting by twos from 1 passes over 1e7, so the last label is 1e8.
        QTest::newRow("seven decades, every other")
            << AxisRange{1, 1e7} << std::vector<double>{1, 100, 1e4, 1e6, 1e8};
        QTest::newRow("twenty-five decades, every fifth")
            << AxisRange{1e-5, 1e20} << std::vector<double>{1e-5, 1, 1e5, 1e10, 1e15, 1e20};
        // From 1e-300 up to 1e309 are 609 decades, and 609 / 6 rounds up to 102. The exponents
        // count from the minimum's own, -300, -198 and so on to 210; the next, 312, is beyond a
        // double.
        QTest::newRow("nearly the double range, without what lies beyond it")
            << AxisRange{1e-300, DBL_MAX}
            << std::vector<double>{1e-300, 1e-198, 1e-96, 1e6, 1e108, 1e210};
        // The power at or below the minimum would be 1e-324, less than half the smallest denormal,
        // so it becomes 0 as a double.
        QTest::newRow("from a denormal, without what rounds to zero")
            << AxisRange{4.9e-324, 1e-320} << std::vector<double>{1e-323, 1e-322, 1e-321, 1e-320};
        QTest::newRow("zero has no logarithm") << AxisRange{0, 10} << std::vector<double>{};
        QTest::newRow("an infinite end") << AxisRange{1, kInfinity} << std::vector<double>{};
    }

    void logValues() {
        QFETCH(AxisRange, range);
        QFETCH(std::vector<double>, expected);
        const std::vector<double> values = LogValues(range);
        // QCOMPARE leaves the function when it fails, so the loop below never indexes past a
        // shorter expected list.
        QCOMPARE(values.size(), expected.size());
        for (std::size_t k = 0; k < values.size(); ++k) {
            // Among denormals the tolerance itself underflows to 0, so that row has to match
            // exactly.
            QVERIFY2(std::fabs(values[k] - expected[k]) <= std::fabs(expected[k]) * 1e-15,
                     Describe(values));
        }
    }
};

void TicksTest::labelIncrement_data() {
    QTest::addColumn<AxisRange>("range");
    QTest::addColumn<double>("axisPixels");
    QTest::addColumn<double>("labelPixels");
    QTest::addColumn<double>("expected");

    // The needed step is the range times the label's pixels over the axis's: 99 * 25 / 700 = 3.54,
    // which rounds up to 5.
    QTest::newRow("steps of the bottom axis") << AxisRange{0, 99} << 700.0 << 25.0 << 5.0;
    QTest::newRow("needed step exactly nice") << AxisRange{0, 100} << 100.0 << 10.0 << 10.0;
    QTest::newRow("just above a nice step") << AxisRange{0, 100} << 100.0 << 10.5 << 20.0;
    QTest::newRow("step of two") << AxisRange{-2, 12} << 350.0 << 40.0 << 2.0;
    // 0.8 * 18 / 300 = 0.048, rounded up to 0.05.
    QTest::newRow("negative only") << AxisRange{-0.9, -0.1} << 300.0 << 18.0 << 0.05;
    QTest::newRow("zero range") << AxisRange{5, 5} << 300.0 << 18.0 << 0.0;
    QTest::newRow("reversed range") << AxisRange{5, 4} << 300.0 << 18.0 << 0.0;
    // The range's width, about 3.6e308, overflows a double although both ends fit; times 18 / 300
    // it needs 2.16e307.
    QTest::newRow("wider than the double range")
        << AxisRange{-DBL_MAX, DBL_MAX} << 300.0 << 18.0 << 5e307;
    QTest::newRow("tiny range") << AxisRange{0, 1e-300} << 300.0 << 15.0 << 5e-302;
    QTest::newRow("tiny range between nice steps")
        << AxisRange{0, 1e-300} << 300.0 << 7.0 << 5e-302;
    QTest::newRow("denormal range") << AxisRange{0, 4.9e-324} << 300.0 << 18.0 << 0.0;
    // Zero label pixels over zero axis pixels has no quotient; the expected step is the whole
    // range.
    QTest::newRow("no pixels at all") << AxisRange{0, 10} << 0.0 << 0.0 << 10.0;
}

void TicksTest::labelIncrement() {
    QFETCH(AxisRange, range);
    QFETCH(double, axisPixels);
    QFETCH(double, labelPixels);
    QFETCH(double, expected);

    const long double increment = LabelIncrement(range, axisPixels, labelPixels, kChartSteps);
    if (QByteArray(QTest::currentDataTag()) == "denormal range") {
        // 4.9e-324 * 18 / 300 lies below every double; the step only has to be a positive one
        // that keeps the labels apart.
        QVERIFY(increment > 0.0L);
        // The distance in pixels between two neighbouring labels, with this row's 300 and 18
        // written out.
        QVERIFY(increment * 300.0L / range.Maximum >= 18.0L);
        // The row's expected 0 is a placeholder that Near would demand exactly, so the comparison
        // below must not run for it.
        return;
    }
    QVERIFY2(Near(increment, expected), Describe(increment, expected));
}

void TicksTest::chartLabelValues_data() {
    QTest::addColumn<AxisRange>("range");
    QTest::addColumn<double>("increment");
    QTest::addColumn<int>("maximumCount");
    QTest::addColumn<std::vector<double>>("expected");

    QTest::newRow("ends on multiples")
        << AxisRange{0, 10} << 2.0 << 100 << std::vector<double>{0, 2, 4, 6, 8, 10};
    QTest::newRow("ends between multiples")
        << AxisRange{-3.5, 3.5} << 1.0 << 100 << std::vector<double>{-3, -2, -1, 0, 1, 2, 3};
    // As doubles, three times 0.1 comes out just above 0.3, yet the last label must not be lost to
    // that rounding.
    QTest::newRow("decimal steps")
        << AxisRange{0.1, 0.3} << 0.1 << 100 << std::vector<double>{0.1, 0.2, 0.3};
    QTest::newRow("negative only")
        << AxisRange{-7.9, -6.1} << 0.5 << 100 << std::vector<double>{-7.5, -7, -6.5};
    QTest::newRow("zero range") << AxisRange{5, 5} << 0.0 << 100 << std::vector<double>{5};
    QTest::newRow("no increment") << AxisRange{1, 2} << 0.0 << 100 << std::vector<double>{1};
    // Nothing lies between the ends, so unlike the two rows before, not even the minimum is
    // returned.
    QTest::newRow("reversed range") << AxisRange{2, 1} << 1.0 << 100 << std::vector<double>{};
    // A step of 1e4 would give 101 values, one over the limit of 100, so the thinning has to go on
    // to 1e5.
    QTest::newRow("too many thinned by tens")
        << AxisRange{0, 1e6} << 1.0 << 100
        << std::vector<double>{0, 1e5, 2e5, 3e5, 4e5, 5e5, 6e5, 7e5, 8e5, 9e5, 1e6};
    QTest::newRow("double limits")
        << AxisRange{-DBL_MAX, DBL_MAX} << 1e308 << 100 << std::vector<double>{-1e308, 0, 1e308};
}

void TicksTest::chartLabelValues() {
    QFETCH(AxisRange, range);
    QFETCH(double, increment);
    QFETCH(int, maximumCount);
    QFETCH(std::vector<double>, expected);

    const std::vector<double> values =
        LabelValues(range, increment, TickEnds::Inside, maximumCount);
    QCOMPARE(values.size(), expected.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Near takes a negative zero for zero; the bitwise comparison in labelValues is what rules
        // it out.
        QVERIFY2(Near(values[i], expected[i]), Describe(values[i], expected[i]));
    }
}

void TicksTest::labelValuesStayOrderedAndBounded_data() {
    QTest::addColumn<AxisRange>("range");
    QTest::addColumn<double>("increment");

    // Doubles near 1e15 are 0.125 apart, so this range holds nine of them while the step asks for
    // about 1e20 multiples, nearly all rounding to a value already given.
    QTest::newRow("step below the resolution of the values") << AxisRange{1e15, 1e15 + 1} << 1e-20;
    QTest::newRow("one unit in the last place")
        << AxisRange{1.0, std::nextafter(1.0, 2.0)} << 1e-18;
    // About 3.6e608 multiples, a count that does not fit in a double, let alone an integer.
    QTest::newRow("huge count") << AxisRange{-DBL_MAX, DBL_MAX} << 1e-300;
    // 201 multiples against the limit of 50.
    QTest::newRow("tiny range, tiny step") << AxisRange{-1e-300, 1e-300} << 1e-302;
}

void TicksTest::labelValuesStayOrderedAndBounded() {
    QFETCH(AxisRange, range);
    QFETCH(double, increment);

    const int maximumCount = 50;
    const std::vector<double> values =
        LabelValues(range, increment, TickEnds::Inside, maximumCount);
    QVERIFY(!values.empty());
    QVERIFY(static_cast<int>(values.size()) <= maximumCount);
    for (std::size_t i = 0; i < values.size(); ++i) {
        QVERIFY(std::isfinite(values[i]));
        // Without tolerance: a multiple that rounds to just outside the range would be a tick off
        // the axis.
        QVERIFY(values[i] >= range.Minimum && values[i] <= range.Maximum);
        if (i > 0) {
            // Strictly greater, so a value repeated through rounding fails as well as one out of
            // order.
            QVERIFY(values[i] > values[i - 1]);
        }
    }
}

void TicksTest::sideBySideTicksLeaveRoomForTheWidestLabel_data() {
    QTest::addColumn<AxisRange>("range");
    QTest::addColumn<int>("endWidth");
    QTest::addColumn<int>("innerWidth");
    QTest::newRow("every label alike") << AxisRange{0, 99} << 30 << 30;
    // The ends need 6 + 10 pixels, or 2.64 units, which gives a step of 5 at 30 pixels. The inner
    // labels need 50, or 8.25 units, so the step has to grow to 10.
    QTest::newRow("ends narrower than the labels between") << AxisRange{0, 99} << 6 << 40;
    // Going by the inner labels alone, 30 pixels would allow a step of 500, putting a tick on
    // -5000 whose label needs 70.
    QTest::newRow("ends wider than the labels between") << AxisRange{-5000, 5000} << 60 << 20;
}

// The step is chosen for the range's ends first; labels between them that come out wider make it
// choose again, so that no two labels touch.
void TicksTest::sideBySideTicksLeaveRoomForTheWidestLabel() {
    QFETCH(AxisRange, range);
    QFETCH(int, endWidth);
    QFETCH(int, innerWidth);

    const double pixels = 600.0;
    const int gap = 10;
    const auto width = [&](double value) {
        return value == range.Minimum || value == range.Maximum ? endWidth : innerWidth;
    };
    const std::vector<double> values = SideBySideTicks(range, pixels, gap, width, kChartSteps);
    // With fewer than two ticks the loop below would check nothing and pass.
    QVERIFY(values.size() >= 2);
    const long double pixelsPerUnit =
        pixels / (static_cast<long double>(range.Maximum) - range.Minimum);
    for (std::size_t i = 1; i < values.size(); ++i) {
        const long double apart =
            (values[i] - static_cast<long double>(values[i - 1])) * pixelsPerUnit;
        // The wider neighbour counts in full: a label of 60 beside one of 20 needs 70 pixels.
        const int needed = std::max(width(values[i]), width(values[i - 1])) + gap;
        QVERIFY2(apart >= needed,
                 qPrintable(QString::number(values[i - 1]) + " / " + QString::number(values[i])));
    }
}

void TicksTest::stackedTicksLeaveHalfALineBetweenLabels() {
    const AxisRange range{-2.0, 12.0};
    const double pixels = 400.0;
    const int height = 14;
    const std::vector<double> values = StackedTicks(range, pixels, height, kChartSteps);
    QVERIFY(values.size() >= 2);
    for (std::size_t i = 1; i < values.size(); ++i) {
        // One and a half lines are 21 pixels, or 0.735 units here, so a step of 1 leaves about
        // 28.6 pixels and one of 0.5 would fail.
        QVERIFY((values[i] - values[i - 1]) * pixels / (range.Maximum - range.Minimum) >=
                height * 1.5);
    }
}

// A heat map's axis, its labels 20 pixels wide with 8 between them: the grid's ends, in
// ascending order whichever way the grid runs, and the round values that keep clear of them.
void TicksTest::gridAxisTicksLabelTheEndsAndRoundValuesApartFromThem_data() {
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("cellPixels");
    QTest::addColumn<std::vector<double>>("ticks");
    QTest::newRow("round ends and halves between")
        << 0.0 << 5.0 << 12 << 28.0
        << std::vector<double>{0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5};
    // At 61.6 pixels a unit, 0 is 18 pixels from -0.3 and 4.5 is 12 from 4.7, both under the 28 a
    // label and its gap take, so they are dropped.
    QTest::newRow("ends between round values, which give way where they crowd them")
        << -0.3 << 4.7 << 12 << 28.0
        << std::vector<double>{-0.3, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.7};
    // The ends are four cells apart, not five: 240 pixels for 2 units. 28 pixels are then 0.233
    // units, rounded up to 0.25; counting five cells would need 0.187 and give 0.2.
    QTest::newRow("a grid from its larger end")
        << 2.0 << 0.0 << 5 << 60.0
        << std::vector<double>{0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2};
    QTest::newRow("one value") << 3.0 << 3.0 << 1 << 100.0 << std::vector<double>{3};
    // The ends are 10 pixels apart where 28 are needed, so one label stays.
    QTest::newRow("ends too close for both labels")
        << 0.0 << 1.0 << 2 << 10.0 << std::vector<double>{0};
    QTest::newRow("no values") << 0.0 << 1.0 << 0 << 10.0 << std::vector<double>{};
}

void TicksTest::gridAxisTicksLabelTheEndsAndRoundValuesApartFromThem() {
    QFETCH(double, first);
    QFETCH(double, last);
    QFETCH(int, count);
    QFETCH(double, cellPixels);
    QFETCH(std::vector<double>, ticks);
    const std::vector<double> actual = GridAxisTicks(first, last, static_cast<std::size_t>(count),
                                                     cellPixels, 8, [](double) { return 20; });
    // Bitwise, so ends such as -0.3 and 4.7 must come back as the very doubles passed in.
    QVERIFY(SameValues(actual, ticks));
}

// No application object is created, which is enough for tests that compute values and touch no
// widget.
QTEST_APPLESS_MAIN(TicksTest)
#include "TicksTest.moc"
