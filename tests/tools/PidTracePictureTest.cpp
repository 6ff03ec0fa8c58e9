// SPDX-License-Identifier: MIT
// pid-trace's pictures read back as a person sees them: the pixels of the PNG, the texts and
// elements of the SVG.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace {

struct Picture {
    int Status = -1;
    QByteArray Bytes;
};

// Runs pid-trace with the arguments and the locale, writing the picture to `name` in a
// temporary folder, and returns its bytes.
Picture Plot(const QStringList& arguments, const QString& name,
             const QString& locale = QStringLiteral("C.UTF-8")) {
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QProcess process;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("LANG"), locale);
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

// The texts of an SVG picture, in drawing order.
QStringList SvgTexts(const QByteArray& svg) {
    QStringList texts;
    static const QRegularExpression text(QStringLiteral("<text[^>]*>([^<]*)</text>"));
    for (const auto& match : text.globalMatch(QString::fromUtf8(svg))) {
        texts << match.captured(1).trimmed();
    }
    return texts;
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

const QRgb kBestColour = qRgb(68, 1, 84);
const QRgb kInfiniteColour = qRgb(200, 30, 40);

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
        QCOMPARE(QColor(image.pixel(centre)), QColor(kBestColour));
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
        QCOMPARE(QColor(image.pixel(centre)), QColor(kBestColour));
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
};

QTEST_GUILESS_MAIN(PidTracePictureTest)
#include "PidTracePictureTest.moc"
