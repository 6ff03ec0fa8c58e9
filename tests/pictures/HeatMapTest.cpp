// SPDX-License-Identifier: MIT
#include "pictures/HeatMap.h"
#include "tests/support/SvgTexts.h"
#include "ui/look/ProgramLanguage.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <limits>
#include <vector>

Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(HeatMapAxis)

namespace {

// A grid axis of `count` evenly spaced values from `first` to `last`, as a sweep makes it.
HeatMapAxis Axis(const char* name, double first, double last, int count) {
    HeatMapAxis axis{QString::fromLatin1(name), {}};
    for (int k = 0; k < count; ++k) {
        axis.Values.push_back(count == 1 ? first : first + (last - first) * k / (count - 1));
    }
    return axis;
}

HeatMap Grid(HeatMapAxis across, HeatMapAxis up, std::vector<double> values) {
    HeatMap map;
    map.Metric = QStringLiteral("itae");
    map.ScaleTitle = QStringLiteral("ITAE, s²");
    map.Across = std::move(across);
    map.Up = std::move(up);
    map.Values = std::move(values);
    RingGridPoint(map, BestGridPoint(map.Values));
    return map;
}

// The texts between two others, exclusive.
QStringList Between(const QStringList& texts, const QString& after, const QString& before) {
    const qsizetype from = texts.indexOf(after) + 1;
    return texts.mid(from, texts.indexOf(before, from) - from);
}

// The vertical place of each text of an SVG, as drawn.
QList<std::pair<QString, double>> SvgTextRows(const QByteArray& svg) {
    QList<std::pair<QString, double>> rows;
    static const QRegularExpression text(
        QStringLiteral("<text[^>]* y=\"([-0-9.]+)\"[^>]*>([^<]*)</text>"));
    for (const auto& match : text.globalMatch(QString::fromUtf8(svg))) {
        rows.append({match.captured(2).trimmed(), match.captured(1).toDouble()});
    }
    return rows;
}

// The pixels inside a rectangle that are black: the ring's inner pen; no cell is black.
int BlackPixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += image.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
        }
    }
    return count;
}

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

    // The axes are labelled at round values, 1, 2, 2.5 or 5 times a power of ten, not at the
    // grid's values, and both ends are labelled; a round value that would crowd an end gives way.
    void axisTicksAreRoundWithTheEndsLabelled_data() {
        QTest::addColumn<HeatMapAxis>("across");
        QTest::addColumn<HeatMapAxis>("up");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("acrossTexts");
        QTest::addColumn<QStringList>("upTexts");
        QTest::newRow("round ends at 400 x 300")
            << Axis("Kp", 0, 3, 50) << Axis("Ki", 0, 200, 50) << QSize(400, 300)
            << QStringList{"0", "0.5", "1", "1.5", "2", "2.5", "3"}
            << QStringList{"0", "25", "50", "75", "100", "125", "150", "175", "200"};
        QTest::newRow("ends off the round values")
            << Axis("Kp", 0.5102040816326531, 2.4489795918367347, 20) << Axis("Ki", -1, 0.3, 3)
            << QSize(769, 465) << QStringList{"0.510204", "0.8", "1", "1.2", "1.4",
                                              "1.6",      "1.8", "2", "2.2", "2.44898"}
            << QStringList{"-1", "-0.8", "-0.6", "-0.4", "-0.2", "0", "0.3"};
        QTest::newRow("a large picture keeps the ends")
            << Axis("Kp", 0, 10, 81) << Axis("Ki", 0, 200, 81) << QSize(2400, 1600)
            << QStringList{"0", "0.5", "1", "1.5", "2", "2.5", "3", "3.5", "4", "4.5", "5", "5.5",
                           "6", "6.5", "7", "7.5", "8", "8.5", "9", "9.5", "10"}
            << QStringList{"0",   "10",  "20",  "30",  "40",  "50",  "60",
                           "70",  "80",  "90",  "100", "110", "120", "130",
                           "140", "150", "160", "170", "180", "190", "200"};
        QTest::newRow("one value")
            << Axis("Kp", 5, 5, 1) << Axis("Ki", 1, 2, 2) << QSize(769, 465) << QStringList{"5"}
            << QStringList{"1", "1.2", "1.4", "1.6", "1.8", "2"};
    }

    void axisTicksAreRoundWithTheEndsLabelled() {
        QFETCH(HeatMapAxis, across);
        QFETCH(HeatMapAxis, up);
        QFETCH(QSize, size);
        QFETCH(QStringList, acrossTexts);
        QFETCH(QStringList, upTexts);
        std::vector<double> values(across.Values.size() * up.Values.size());
        for (std::size_t k = 0; k < values.size(); ++k) {
            values[k] = 10.0 + static_cast<double>(k % 7);
        }
        const HeatMap map = Grid(across, up, values);
        const QStringList texts = SvgTexts(DrawHeatMap(map, size, PictureFormat::Svg));
        QCOMPARE(Between(texts, texts.value(1), QStringLiteral("Kp")), acrossTexts);
        QCOMPARE(Between(texts, QStringLiteral("Kp"), QStringLiteral("Ki")), upTexts);
    }

    // Without a finite or infinite metric anywhere there is no best point: the map says so,
    // rings nothing and draws no colour scale, which could show nothing.
    void noCellHasAValue_data() {
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<QString>("line");
        const double na = -std::numeric_limits<double>::infinity();
        const double stopped = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("no cell has the metric") << std::vector<double>{na, na, na, na, na, na}
                                                << "no cell has a value; white: no itae (NA)";
        QTest::newRow("some without the metric, the others stopped")
            << std::vector<double>{na, stopped, na, na, stopped, na}
            << "no cell has a value; white: no itae (NA); grey: the run stopped";
        QTest::newRow("every run stopped")
            << std::vector<double>(6, stopped) << "every run stopped";
    }

    void noCellHasAValue() {
        QFETCH(std::vector<double>, values);
        QFETCH(QString, line);
        const HeatMap map = Grid(Axis("Kp", 0, 1, 3), Axis("Ki", 0, 1, 2), values);
        const QSize size(769, 465);
        const QStringList texts = SvgTexts(DrawHeatMap(map, size, PictureFormat::Svg));
        QCOMPARE(texts.value(1), line);
        // Nothing follows the up axis's name: no scale labels, no scale title.
        QCOMPARE(texts.back(), QStringLiteral("Ki"));
        const QImage png = QImage::fromData(DrawHeatMap(map, size, PictureFormat::Png), "PNG");
        const QRect plot = HeatMapPlotRect(map, size);
        QCOMPARE(BlackPixels(png, plot.adjusted(1, 1, -1, -1)), 0);
        QCOMPARE(BlackPixels(png, QRect(QPoint(plot.right() + 1, plot.top()),
                                        QPoint(size.width() - 1, plot.bottom()))),
                 0);
    }

    // On a log scale the colours follow the logarithm, not only the labels: 10, halfway
    // between 1 and 100 in decades, takes the palette's middle colour, and its label sits
    // halfway up the scale.
    void logScalePlacesColoursByTheLogarithm() {
        HeatMap map = Grid(Axis("Kp", 1, 3, 3), Axis("Ki", 0, 0, 1), {1.0, 10.0, 100.0});
        map.LogScale = true;
        const QSize size(769, 465);
        const QImage png = QImage::fromData(DrawHeatMap(map, size, PictureFormat::Png), "PNG");
        const QRect plot = HeatMapPlotRect(map, size);
        const QPoint middleCell(plot.left() + plot.width() / 2, plot.top() + plot.height() / 4);
        QCOMPARE(png.pixelColor(middleCell), QColor(33, 145, 140));

        // The scale's labels come after the up axis's name, its title last.
        const QList<std::pair<QString, double>> rows =
            SvgTextRows(DrawHeatMap(map, size, PictureFormat::Svg));
        QVERIFY(rows.size() > 4);
        QCOMPARE(rows.back().first, map.ScaleTitle);
        QMap<QString, double> scale;
        for (qsizetype k = rows.size() - 2; k > 0 && rows[k].first != QStringLiteral("Ki"); --k) {
            scale[rows[k].first] = rows[k].second;
        }
        QCOMPARE(scale.keys(), (QStringList{"1", "10", "100", "2", "20", "5", "50"}));
        QVERIFY2(
            std::abs(scale["10"] - (scale["1"] + scale["100"]) / 2) <= 1.0,
            qPrintable(
                QStringLiteral("%1 %2 %3").arg(scale["1"]).arg(scale["10"]).arg(scale["100"])));
    }

    // An SVG holds the cells as one image of the plot's own pixels, drawn at its size, so a
    // viewer that smooths scaled images (librsvg does) has nothing to smooth; they are the PNG's.
    // Every font an SVG names first is one this machine drew it with, not the window's
    // MS Sans Serif or Arial, which a reader rarely has.
    void svgNamesTheFontsItWasDrawnWith() {
        const HeatMap map =
            Grid(Axis("Kp", 0, 6, 7), Axis("Ki", 0, 4, 5), std::vector<double>(7 * 5, 1.0));
        const QStringList families =
            SvgFontFamilies(DrawHeatMap(map, QSize(769, 465), PictureFormat::Svg));
        QVERIFY(!families.isEmpty());
        const QStringList installed = QFontDatabase::families();
        for (const QString& family : families) {
            QVERIFY2(installed.contains(family), qPrintable(family));
        }
    }

    void svgCellsAreThePlotsPixels() {
        std::vector<double> values(7 * 5);
        for (std::size_t k = 0; k < values.size(); ++k) {
            values[k] = static_cast<double>((k * 13) % 17);
        }
        values[0] = -1.0; // the ring in the bottom left cell
        const HeatMap map = Grid(Axis("Kp", 0, 6, 7), Axis("Ki", 0, 4, 5), values);
        const QSize size(769, 465);
        const QString svg = QString::fromUtf8(DrawHeatMap(map, size, PictureFormat::Svg));
        QCOMPARE(svg.count(QStringLiteral("<image")), 1);
        static const QRegularExpression image(QStringLiteral(
            "<image x=\"([0-9]+)\" y=\"([0-9]+)\" width=\"([0-9]+)\" height=\"([0-9]+)\""
            "[^>]*href=\"data:image/png;base64,([^\"]+)\""));
        const QRegularExpressionMatch match = image.match(svg);
        QVERIFY(match.hasMatch());
        const QRect drawn(match.captured(1).toInt(), match.captured(2).toInt(),
                          match.captured(3).toInt(), match.captured(4).toInt());
        const QImage cells =
            QImage::fromData(QByteArray::fromBase64(match.captured(5).toLatin1()), "PNG")
                .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(cells.size(), drawn.size());
        QCOMPARE(drawn, HeatMapPlotRect(map, size));

        const QImage png = QImage::fromData(DrawHeatMap(map, size, PictureFormat::Png), "PNG")
                               .convertToFormat(QImage::Format_RGB32);
        // Inside the frame, away from the ring in the bottom left cell.
        const QRect ring(0, drawn.height() - drawn.height() / 5, drawn.width() / 7,
                         drawn.height() / 5);
        for (int y = 1; y < drawn.height() - 1; ++y) {
            for (int x = 1; x < drawn.width() - 1; ++x) {
                if (!ring.contains(x, y) &&
                    cells.pixel(x, y) != png.pixel(drawn.left() + x, drawn.top() + y)) {
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 of the cells").arg(x).arg(y)));
                }
            }
        }
    }
};

QTEST_MAIN(HeatMapTest)
#include "HeatMapTest.moc"
