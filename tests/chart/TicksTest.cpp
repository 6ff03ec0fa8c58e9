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

Q_DECLARE_METATYPE(AxisRange)
Q_DECLARE_METATYPE(TickEnds)
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Bit for bit, so that a NaN or a negative zero among the values cannot pass unnoticed.
bool SameValues(const std::vector<double>& actual, const std::vector<double>& expected) {
    return actual.size() == expected.size() &&
           std::equal(actual.begin(), actual.end(), expected.begin(),
                      [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; });
}

QByteArray Describe(const std::vector<double>& values) {
    QByteArray text;
    for (const double value : values) {
        text += QByteArray::number(value, 'g', 17) + ' ';
    }
    return text.isEmpty() ? QByteArray("none") : text;
}

} // namespace

class TicksTest : public QObject {
    Q_OBJECT

private slots:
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
        QTest::newRow("a rounding error above a round step") << 2.0 * (1.0 + 1e-14) << 2.0 << 2.5;
        QTest::newRow("small") << 2.2e-7 << 5e-7 << 2.5e-7;
        QTest::newRow("nothing needed") << 0.0 << 0.0 << 0.0;
        QTest::newRow("below zero") << -3.0 << 0.0 << 0.0;
        QTest::newRow("infinite") << kInfinity << 0.0 << 0.0;
        QTest::newRow("not a number") << kNaN << 0.0 << 0.0;
    }

    void roundStep() {
        QFETCH(double, needed);
        QFETCH(double, chart);
        QFETCH(double, round);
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
        QTest::newRow("around a negative range, no negative zero")
            << AxisRange{-0.3, -0.1} << 0.5 << around << std::vector<double>{-0.5, 0};
        QTest::newRow("around too many, thinned by tens")
            << AxisRange{0, 1e6} << 1.0 << around
            << std::vector<double>{0, 1e5, 2e5, 3e5, 4e5, 5e5, 6e5, 7e5, 8e5, 9e5, 1e6};
        QTest::newRow("around the double range leaves out what lies beyond")
            << AxisRange{0, 1.7e308} << 5e307 << around
            << std::vector<double>{0, 5e307, 1e308, 1.5e308};
        QTest::newRow("an infinite maximum has no values")
            << AxisRange{0, kInfinity} << 1.0 << inside << std::vector<double>{};
        QTest::newRow("an infinite minimum has no values")
            << AxisRange{-kInfinity, 3} << 1.0 << around << std::vector<double>{};
        QTest::newRow("both ends infinite have no values")
            << AxisRange{-kInfinity, kInfinity} << 1.0 << inside << std::vector<double>{};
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
        QVERIFY(LogValues(range).empty());
    }

    // Every power of ten up to six decades; beyond, every few, so that a scale across many
    // decades keeps a handful of labels. Over up to two decades 2 and 5 times them too.
    void logValues_data() {
        QTest::addColumn<AxisRange>("range");
        QTest::addColumn<std::vector<double>>("expected");
        QTest::newRow("two decades with 2 and 5")
            << AxisRange{3, 40} << std::vector<double>{2, 5, 10, 20, 50};
        QTest::newRow("three decades, powers only")
            << AxisRange{3, 4000} << std::vector<double>{1, 10, 100, 1000, 10000};
        QTest::newRow("six decades, every one")
            << AxisRange{1, 1e6} << std::vector<double>{1, 10, 100, 1e3, 1e4, 1e5, 1e6};
        QTest::newRow("seven decades, every other")
            << AxisRange{1, 1e7} << std::vector<double>{1, 100, 1e4, 1e6, 1e8};
        QTest::newRow("twenty-five decades, every fifth")
            << AxisRange{1e-5, 1e20} << std::vector<double>{1e-5, 1, 1e5, 1e10, 1e15, 1e20};
        QTest::newRow("nearly the double range, without what lies beyond it")
            << AxisRange{1e-300, DBL_MAX}
            << std::vector<double>{1e-300, 1e-198, 1e-96, 1e6, 1e108, 1e210};
        QTest::newRow("from a denormal, without what rounds to zero")
            << AxisRange{4.9e-324, 1e-320} << std::vector<double>{1e-323, 1e-322, 1e-321, 1e-320};
        QTest::newRow("zero has no logarithm") << AxisRange{0, 10} << std::vector<double>{};
        QTest::newRow("an infinite end") << AxisRange{1, kInfinity} << std::vector<double>{};
    }

    void logValues() {
        QFETCH(AxisRange, range);
        QFETCH(std::vector<double>, expected);
        const std::vector<double> values = LogValues(range);
        QCOMPARE(values.size(), expected.size());
        for (std::size_t k = 0; k < values.size(); ++k) {
            QVERIFY2(std::fabs(values[k] - expected[k]) <= std::fabs(expected[k]) * 1e-15,
                     Describe(values));
        }
    }
};

QTEST_APPLESS_MAIN(TicksTest)
#include "TicksTest.moc"
