// SPDX-License-Identifier: MIT
#include "pictures/HeatMap.h"
#include "tests/support/SvgTexts.h"
#include "ui/look/ProgramLanguage.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <vector>

// Tests the colour scale of a heat map: the ticks ScaleTicks chooses for linear and logarithmic
// ranges, and the labels found in a map drawn as SVG. The macro makes std::vector<double> usable
// as a column of test data, and it has to stand outside any namespace and before the first use of
// that column type.
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

HeatMap TwoByTwo(std::vector<double> values) {
    HeatMap map;
    map.Metric = QStringLiteral("itae");
    map.Across = {QStringLiteral("Kp"), {0.0, 1.0}};
    map.Up = {QStringLiteral("Ki"), {0.0, 1.0}};
    map.Values = std::move(values);
    RingGridPoint(map, BestGridPoint(map.Values));
    return map;
}

} // namespace

class HeatMapTest : public QObject {
    Q_OBJECT

private slots:
    // The texts are checked in English.
    void initTestCase() {
        // Set before the translation is installed, so that the choice of language can depend on
        // it.
        qputenv("LANGUAGE", "en");
        InstallUserTranslation();
    }

    // Qt Test pairs this with scaleTicks by name and runs that slot once per row. Each row's
    // values must follow the order and types of the columns.
    void scaleTicks_data() {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<bool>("log");
        QTest::addColumn<std::vector<double>>("ticks");
        QTest::newRow("steps of 2 from below to above")
            << 3.0 << 9.5 << false << std::vector<double>{2, 4, 6, 8, 10};
        QTest::newRow("steps of 2.5")
            << 0.0 << 12.0 << false << std::vector<double>{0, 2.5, 5, 7.5, 10, 12.5};
        QTest::newRow("steps of 5 across 0")
            << -12.0 << 7.0 << false << std::vector<double>{-15, -10, -5, 0, 5, 10};
        QTest::newRow("steps of 1 on round ends")
            << 10.0 << 15.0 << false << std::vector<double>{10, 11, 12, 13, 14, 15};
        QTest::newRow("one value, one tick") << 4.25 << 4.25 << false << std::vector<double>{4.25};
        // The next step, 2e308, is beyond the largest double, about 1.8e308, so the range's own
        // end closes the scale.
        QTest::newRow("near the double range's end the end itself")
            << 0.0 << 1.7e308 << false << std::vector<double>{0, 5e307, 1e308, 1.5e308, 1.7e308};
        QTest::newRow("log over decades")
            << 3.0 << 4000.0 << true << std::vector<double>{1, 10, 100, 1000, 10000};
        QTest::newRow("log over few decades has 2 and 5")
            << 3.0 << 40.0 << true << std::vector<double>{2, 5, 10, 20, 50};
        // 25 decades are covered in steps of five.
        QTest::newRow("log over many decades every few")
            << 1e-5 << 1e20 << true << std::vector<double>{1e-5, 1e0, 1e5, 1e10, 1e15, 1e20};
    }

    // The fetched names must match the column names.
    void scaleTicks() {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(bool, log);
        QFETCH(std::vector<double>, ticks);
        QCOMPARE(ScaleTicks(low, high, log), ticks);
    }

    // The ringed point's value, off the grid and below every cell, lies on the colour scale.
    void scaleCoversTheNamedValue() {
        // The smallest cell is 40, so a label of 35 can only come from the point ringed below.
        HeatMap map = TwoByTwo({40.0, 45.0, 50.0, 42.0});
        RingPoint(map, 0.5, 0.5, 35.0);
        const QStringList texts = SvgTexts(DrawHeatMap(map, QSize(769, 465), PictureFormat::Svg));
        QCOMPARE(texts.value(1), QStringLiteral("best: Kp 0.5, Ki 0.5, itae 35"));
        // The tick labels are the texts after the last "Ki", so this relies on the order in which
        // the picture writes its texts.
        const qsizetype from = texts.lastIndexOf(QStringLiteral("Ki")) + 1;
        QCOMPARE(texts.mid(from), (QStringList{"35", "40", "45", "50"}));
    }
};

QTEST_MAIN(HeatMapTest)
#include "HeatMapTest.moc"
