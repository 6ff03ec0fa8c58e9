// SPDX-License-Identifier: MIT
// pid-trace's pictures read back as a person sees them: the pixels of the PNG, the texts and
// elements of the SVG.
#include "tests/support/SvgTexts.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <vector>

namespace {

struct Picture {
    int Status = -1;
    QByteArray Bytes;
};

// Runs pid-trace with the arguments and the locale, writing the picture to `name` in a
// temporary folder, and returns its bytes. Its texts are English unless `language` says otherwise
// (empty: the locale's language).
Picture Plot(const QStringList& arguments, const QString& name,
             const QString& locale = QStringLiteral("C.UTF-8"),
             const QString& language = QStringLiteral("en")) {
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QProcess process;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("LANG"), locale);
    if (!language.isEmpty()) {
        environment.insert(QStringLiteral("LANGUAGE"), language);
    }
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral(PID_TRACE_PATH), arguments + QStringList{"--plot", path});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        return {};
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return {process.exitCode(), file.readAll()};
}

bool IsBlack(const QImage& image, int x, int y) {
    return image.pixel(x, y) == qRgb(0, 0, 0);
}

// The plot's frame: its left and top edges are the first long black lines, its right and bottom
// edges the next ones (the colour scale's frame comes after).
QRect PlotFrame(const QImage& image) {
    std::vector<int> columns, rows;
    for (int x = 0; x < image.width() && columns.size() < 2; ++x) {
        int black = 0;
        for (int y = 0; y < image.height(); ++y) {
            black += IsBlack(image, x, y) ? 1 : 0;
        }
        if (black > image.height() / 3 && (columns.empty() || x > columns.back() + 1)) {
            columns.push_back(x);
        }
    }
    for (int y = 0; y < image.height() && rows.size() < 2; ++y) {
        int black = 0;
        for (int x = 0; x < image.width(); ++x) {
            black += IsBlack(image, x, y) ? 1 : 0;
        }
        if (black > image.width() / 3 && (rows.empty() || y > rows.back() + 1)) {
            rows.push_back(y);
        }
    }
    if (columns.size() < 2 || rows.size() < 2) {
        return {};
    }
    return QRect(QPoint(columns[0], rows[0]), QPoint(columns[1], rows[1]));
}

// The centre of the ring around the best point: the middle of the black pixels inside the plot
// (no cell is black; the ring's inner pen is).
QPoint RingCentre(const QImage& image) {
    const QRect inside = PlotFrame(image).adjusted(1, 1, -1, -1);
    QRect ring;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (IsBlack(image, x, y)) {
                ring |= QRect(x, y, 1, 1);
            }
        }
    }
    return ring.center();
}

const QRgb kInfiniteColour = qRgb(200, 30, 40);

// The dark violet-blue of the colour scale's low end, where the best value lies (the scale
// starts at a round value at or below it, so not quite its first colour).
bool IsLowEndColour(QRgb pixel) {
    return qRed(pixel) < 80 && qGreen(pixel) < 60 && qBlue(pixel) > 80;
}

} // namespace

class PidTracePictureTest : public QObject {
    Q_OBJECT

private slots:
    // An axis from -1E308 to 1E308 spans more than a double holds; the ring still finds the
    // one column of completed runs.
    void ringSitsOnTheBestCellOfAnAxisBeyondTheDoubleRange() {
        const Picture map =
            Plot({"--separator", ",", "--sweep", "Kp=-1e308:1e308:5", "--sweep", "Ki=0:1:4"},
                 QStringLiteral("map.png"));
        QCOMPARE(map.Status, 1);
        const QImage image = QImage::fromData(map.Bytes, "PNG");
        QVERIFY(!image.isNull());
        const QRect plot = PlotFrame(image);
        QVERIFY(plot.width() > image.width() / 2);
        const QPoint centre = RingCentre(image);
        QVERIFY2(IsLowEndColour(image.pixel(centre)),
                 qPrintable(QColor(image.pixel(centre)).name()));
        // The middle one of five columns.
        QVERIFY(centre.x() > plot.left() + plot.width() * 2 / 5);
        QVERIFY(centre.x() < plot.left() + plot.width() * 3 / 5);
    }

    // Runs that complete with an infinite metric are a class of their own, coloured and named,
    // beside the finite ones; no run stopped.
    void infiniteMetricsAreTheirOwnClass() {
        const QStringList sweep{"--separator", ",",       "--sweep",
                                "Kp=0:1:3",    "--sweep", "Setpoint=1:5e307:3"};
        const Picture png = Plot(sweep, QStringLiteral("map.png"));
        QCOMPARE(png.Status, 0);
        const QImage image = QImage::fromData(png.Bytes, "PNG");
        QVERIFY(!image.isNull());
        // The lowest row holds Setpoint 1, finite; the top row 5E307, whose iae is infinite.
        const QPoint centre = RingCentre(image);
        QVERIFY2(IsLowEndColour(image.pixel(centre)),
                 qPrintable(QColor(image.pixel(centre)).name()));
        const QPoint top(image.width() / 2, 60);
        QCOMPARE(QColor(image.pixel(top)), QColor(kInfiniteColour));

        const Picture svg = Plot(sweep, QStringLiteral("map.svg"));
        QCOMPARE(svg.Status, 0);
        const QStringList texts = SvgTexts(svg.Bytes);
        QVERIFY(texts.size() > 2);
        QCOMPARE(texts[1],
                 QStringLiteral("best: Kp 0, Setpoint 1, iae 63,6818; red: iae infinite"));
    }

    void everyRunInfiniteIsNoStoppedRun() {
        const Picture svg = Plot({"--separator", ",", "--sweep", "Kp=0:1:5", "--sweep",
                                  "Setpoint=1e154:1e160:4", "--tune", "ise"},
                                 QStringLiteral("map.svg"));
        QCOMPARE(svg.Status, 0);
        const QStringList texts = SvgTexts(svg.Bytes);
        QVERIFY(texts.size() > 2);
        QCOMPARE(texts[1],
                 QStringLiteral("best: Kp 0, Setpoint 1E154, ise INF; red: ise infinite"));
    }

    // Cells far smaller than a pixel: the SVG holds the cells as one image of the plot's pixels,
    // not one element per cell.
    void svgOfALargeGridIsBoundedByThePicture() {
        const Picture svg = Plot({"--separator", ",", "--sweep", "Kp=0:3:200", "--sweep",
                                  "Ki=0:2:200", "--plot-size", "160x120"},
                                 QStringLiteral("map.svg"));
        QCOMPARE(svg.Status, 0);
        QCOMPARE(svg.Bytes.count("<image"), 1);
        QVERIFY2(svg.Bytes.size() < 100000, qPrintable(QString::number(svg.Bytes.size())));
    }

    void groupSeparatorDiffersFromTheDecimalOne_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("fiftyThousand");
        QTest::newRow("a locale that is not installed: point, comma groups") << "it_IT.UTF-8"
                                                                             << "."
                                                                             << "50,000";
        QTest::newRow("no regional groups beside a decimal comma: point groups") << "C.UTF-8"
                                                                                 << ","
                                                                                 << "50.000";
        QTest::newRow("Russian: comma, narrow space groups")
            << "ru_RU.UTF-8"
            << "," << QStringLiteral("50\u202F000");
    }

    // The chart's left axis reaches 50000 when the setpoint does.
    void groupSeparatorDiffersFromTheDecimalOne() {
        QFETCH(QString, locale);
        QFETCH(QString, decimal);
        QFETCH(QString, fiftyThousand);
        QStringList arguments;
        if (locale == QStringLiteral("C.UTF-8")) {
            arguments << "--separator" << decimal;
        }
        for (const char* field : {"Kp=1", "Ki=0_3", "Kd=0_1", "ErrorMax=1_2", "ErrorMin=-1_2",
                                  "OutputBound=10", "InitialOutput=10", "Setpoint=50000"}) {
            arguments << QString::fromLatin1(field).replace(u'_', decimal);
        }
        const Picture svg = Plot(arguments, QStringLiteral("chart.svg"), locale);
        QCOMPARE(svg.Status, 0);
        const QStringList texts = SvgTexts(svg.Bytes);
        QVERIFY2(texts.contains(fiftyThousand), qPrintable(texts.join(QStringLiteral(" | "))));
        QVERIFY(!texts.contains(QStringLiteral("50") + decimal + QStringLiteral("000")));
    }

    // Runs without the metric (NA: here no rise, never reaching 90 % of the step) are a class
    // of their own, apart from stopped runs, and both are named.
    void runsWithoutTheMetricApartFromStoppedOnes() {
        // Setpoint 0, 5E307, 1E308 up the side; Kp 1 with Setpoint 1E308 overflows at step 1.
        const QStringList sweep{"--separator",        ",",      "--sweep",  "Kp=0:1:3", "--sweep",
                                "Setpoint=0:1e308:3", "--tune", "rise_time"};
        const Picture svg = Plot(sweep, QStringLiteral("map.svg"));
        QCOMPARE(svg.Status, 0); // the tuned point, printed, did not stop
        const QStringList texts = SvgTexts(svg.Bytes);
        QVERIFY(texts.size() > 2);
        QCOMPARE(texts[1], QStringLiteral("best: Kp 0, Setpoint 0, rise_time 0,1; white: no "
                                          "rise_time (NA); grey: the run stopped"));
        const Picture png = Plot(sweep, QStringLiteral("map.png"));
        const QImage image = QImage::fromData(png.Bytes, "PNG");
        QVERIFY(!image.isNull());
        const QRect plot = PlotFrame(image);
        const auto cell = [&](int across, int up) {
            return QColor(image.pixel(plot.left() + plot.width() * (2 * across + 1) / 6,
                                      plot.bottom() - plot.height() * (2 * up + 1) / 6));
        };
        QCOMPARE(cell(0, 1), QColor(Qt::white));
        QCOMPARE(cell(1, 2), QColor(Qt::white));
        QCOMPARE(cell(2, 2), QColor(190, 190, 190));
        QVERIFY(IsLowEndColour(cell(1, 0).rgb()));
    }

    // The colour scale's labels are round steps of 1, 2, 2.5 or 5 times a power of ten, from
    // at or below every value drawn or named to at or above it: the tuned value too, which
    // lies off the grid below every grid point.
    void colourScaleIsRoundAndCoversTheTunedValue() {
        const Picture svg = Plot({"--separator", ".", "--sweep", "Kp=-10:10:81", "--sweep",
                                  "Ki=-200:200:81", "Setpoint=5", "InitialOutput=0", "ErrorMax=1e9",
                                  "ErrorMin=-1e9", "OutputBound=1000", "Kd=0", "--tune", "itae"},
                                 QStringLiteral("map.svg"));
        QCOMPARE(svg.Status, 0);
        const QStringList texts = SvgTexts(svg.Bytes);
        static const QRegularExpression named(QStringLiteral("itae ([0-9.E-]+)$"));
        const QRegularExpressionMatch best = named.match(texts.value(1));
        QVERIFY2(best.hasMatch(), qPrintable(texts.value(1)));
        const double tuned = best.captured(1).toDouble();
        // The scale's labels come last, after the up axis's name and before the scale's title.
        const qsizetype from = texts.lastIndexOf(QStringLiteral("Ki")) + 1;
        QCOMPARE(texts.back(), QStringLiteral("ITAE, s²"));
        std::vector<double> ticks;
        for (qsizetype t = from; t + 1 < texts.size(); ++t) {
            ticks.push_back(texts[t].toDouble());
        }
        QVERIFY(ticks.size() >= 2);
        QVERIFY2(ticks.front() <= tuned && tuned <= ticks.back(), qPrintable(texts.value(1)));
        const double step = ticks[1] - ticks[0];
        const double power = std::pow(10.0, std::floor(std::log10(step)));
        const double factor = step / power;
        QVERIFY2(factor == 1 || factor == 2 || factor == 2.5 || factor == 5,
                 qPrintable(QString::number(step)));
        for (std::size_t k = 0; k < ticks.size(); ++k) {
            QCOMPARE(ticks[k], ticks[0] + static_cast<double>(k) * step);
        }
    }

    // Text sizes follow the picture's size: 12 pixels at the default, twice as large at
    // twice the size and more.
    void textsGrowWithThePicture_data() {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("fontSize");
        QTest::newRow("default size") << QString() << QStringLiteral("12");
        QTest::newRow("twice as large") << QStringLiteral("1538x930") << QStringLiteral("24");
        QTest::newRow("wide but low keeps the height's growth")
            << QStringLiteral("3000x465") << QStringLiteral("12");
    }

    void textsGrowWithThePicture() {
        QFETCH(QString, size);
        QFETCH(QString, fontSize);
        QStringList arguments{"--separator", ",", "--sweep", "Kp=0:1:3", "--sweep", "Ki=0:1:3"};
        if (!size.isEmpty()) {
            arguments << QStringLiteral("--plot-size") << size;
        }
        const Picture svg = Plot(arguments, QStringLiteral("map.svg"));
        QCOMPARE(svg.Status, 0);
        static const QRegularExpression textFont(
            QStringLiteral("<text[^>]*font-size=\"([0-9]+)\""));
        QStringList sizes;
        for (const auto& match : textFont.globalMatch(QString::fromUtf8(svg.Bytes))) {
            sizes << match.captured(1);
        }
        QVERIFY(!sizes.isEmpty());
        sizes.removeDuplicates();
        QCOMPARE(sizes, QStringList{fontSize});
    }

    // The heat map speaks the user's language: Russian like the window, English for English.
    void heatMapInTheUsersLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("scaleTitle");
        QTest::newRow("Russian") << QStringLiteral("ru_RU.UTF-8")
                                 << QStringLiteral("iae последнего прогона по Kp и Ki")
                                 << QStringLiteral("ИАЕ, с");
        QTest::newRow("English") << QStringLiteral("en_US.UTF-8")
                                 << QStringLiteral("iae of the last run over Kp and Ki")
                                 << QStringLiteral("IAE, s");
    }

    // The colour scale's title, drawn last, names the metric and its unit as a reader knows them.
    void heatMapInTheUsersLanguage() {
        QFETCH(QString, locale);
        QFETCH(QString, title);
        QFETCH(QString, scaleTitle);
        const Picture svg = Plot({"--separator", ",", "--sweep", "Kp=0:1:3", "--sweep", "Ki=0:1:3"},
                                 QStringLiteral("map.svg"), locale, QString());
        QCOMPARE(svg.Status, 0);
        // The SVG may split a text where its font changes; joined, the first line is the title.
        const QStringList texts = SvgTexts(svg.Bytes);
        QString joined;
        for (const QString& text : texts) {
            if (text.startsWith(QStringLiteral("best")) ||
                text.startsWith(QStringLiteral("лучшее"))) {
                break;
            }
            joined += text + QLatin1Char(' ');
        }
        QCOMPARE(joined.simplified(), title);
        QCOMPARE(texts.back(), scaleTitle);
    }

    // The chart over time read from its SVG: the bottom axis counts the seconds of the run's
    // 10 s, the legend lists the previous run's signal only after another press and the measured
    // output only with noise; the main window's chart keeps its steps and its four entries.
    void chartSaysWhatItShows_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");
        const QString previous = QStringLiteral("Previous run's signal");
        const QString measured = QStringLiteral("Measured output (with noise)");
        QTest::newRow("one press: neither the previous signal nor the measured output")
            << QStringList{} << QStringList{"Setpoint", "Output signal", "0,5", "9,5", "10"}
            << QStringList{previous, measured, "90"};
        QTest::newRow("a second press lists the previous run's signal")
            << QStringList{"--runs", "2"} << QStringList{previous, "Setpoint", "9,5"}
            << QStringList{measured};
        QTest::newRow("noise adds the measured output")
            << QStringList{"Noise=0,5", "NoiseSeed=3"} << QStringList{measured, "Setpoint"}
            << QStringList{previous};
        QTest::newRow("the main window's chart, in Russian, over the trace entries")
            << QStringList{"--plot-look", "window", "Noise=0,5"}
            << QStringList{"Прежнее значение выхода", "Сигнал на выходе", "90"}
            << QStringList{"Setpoint", measured, "Уставка", "9,5"};
    }

    void chartSaysWhatItShows() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        const Picture svg =
            Plot(QStringList{"--separator", ","} + arguments, QStringLiteral("chart.svg"));
        QCOMPARE(svg.Status, 0);
        const QStringList texts = SvgTexts(svg.Bytes);
        for (const QString& text : shown) {
            QVERIFY2(texts.contains(text), qPrintable(text + " is missing: " + texts.join('|')));
        }
        for (const QString& text : notShown) {
            QVERIFY2(!texts.contains(text), qPrintable(text + " is there: " + texts.join('|')));
        }
    }

    // The chart's SVG keeps its grid as dotted vector lines, not as strips of pixels.
    void chartSvgHasVectorDottedGridLines() {
        const Picture svg = Plot({"--separator", ",", "--runs", "2"}, QStringLiteral("chart.svg"));
        QCOMPARE(svg.Status, 0);
        const QString text = QString::fromUtf8(svg.Bytes);
        QVERIFY(!text.contains(QStringLiteral("<image")));
        static const QRegularExpression dotted(
            QStringLiteral(
                "<g [^>]*stroke=\"#808080\"[^>]*stroke-dasharray=\"1,1\"[^>]*>(.*?)</g>"),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch group = dotted.match(text);
        QVERIFY(group.hasMatch());
        QVERIFY(group.captured(1).count(QStringLiteral("<polyline")) >= 10);
    }

    // The chart grows as a whole with the picture: at twice the window's size its title is
    // twice as tall (the window's size itself is compared with the window pixel for pixel).
    void chartTextsGrowWithThePicture() {
        const auto titleHeight = [](const QString& size) {
            QStringList arguments{"--separator", ",", "--runs", "2"};
            if (!size.isEmpty()) {
                arguments << QStringLiteral("--plot-size") << size;
            }
            const QImage image =
                QImage::fromData(Plot(arguments, QStringLiteral("chart.png")).Bytes, "PNG");
            // The title is the only blue text above the plot.
            QRect title;
            for (int y = 0; y < image.height() / 10; ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb p = image.pixel(x, y);
                    if (qBlue(p) > 200 && qRed(p) < 80 && qGreen(p) < 80) {
                        title |= QRect(x, y, 1, 1);
                    }
                }
            }
            return title.height();
        };
        const int base = titleHeight(QString());
        QVERIFY(base > 4);
        const int twice = titleHeight(QStringLiteral("1538x930"));
        QVERIFY2(twice >= 2 * base - 2 && twice <= 2 * base + 2,
                 qPrintable(QStringLiteral("%1 then %2").arg(base).arg(twice)));
    }
};

QTEST_GUILESS_MAIN(PidTracePictureTest)
#include "PidTracePictureTest.moc"
