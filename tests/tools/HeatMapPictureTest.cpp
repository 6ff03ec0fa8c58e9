// SPDX-License-Identifier: MIT
// The heat map pid-trace draws, read back by its pixels: the ring marks the best point's cell.
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// The map's plot area: the black frame whose top edge is the picture's longest black line.
QRect PlotFrame(const QImage& picture) {
    const QRgb black = qRgb(0, 0, 0);
    QRect top;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width();) {
            int end = x;
            while (end < picture.width() && picture.pixel(end, y) == black) {
                ++end;
            }
            if (end - x > top.width()) {
                top = QRect(x, y, end - x, 1);
            }
            x = end + 1;
        }
    }
    int bottom = top.y();
    while (bottom + 1 < picture.height() && picture.pixel(top.x(), bottom + 1) == black) {
        ++bottom;
    }
    return QRect(QPoint(top.x(), top.y()), QPoint(top.right(), bottom));
}

// A cell's pixels that differ from the colour at its centre, away from its edges, where a
// neighbour's fill may reach. A plain cell has none.
struct Marks {
    int Count = 0;
    QPointF Sum;
};

Marks MarksInCell(const QImage& picture, const QRectF& cell) {
    const QRgb colour = picture.pixel(cell.center().toPoint());
    Marks marks;
    for (int y = int(std::ceil(cell.top())) + 2; y < int(cell.bottom()) - 2; ++y) {
        for (int x = int(std::ceil(cell.left())) + 2; x < int(cell.right()) - 2; ++x) {
            if (picture.pixel(x, y) != colour) {
                ++marks.Count;
                marks.Sum += QPointF(x, y);
            }
        }
    }
    return marks;
}

// The grid point of least iae in pid-trace's summary lines, the first of equal ones.
int BestPoint(const QByteArray& output) {
    const QList<QByteArray> lines = output.trimmed().split('\n');
    int best = -1;
    double least = std::numeric_limits<double>::infinity();
    for (qsizetype k = 1; k < lines.size(); ++k) {
        const QList<QByteArray> columns = lines[k].split('\t');
        // Two swept fields, then run, steps, stopped and iae.
        const double iae = columns.at(5).toDouble();
        if (columns.at(4) == "0" && iae < least) {
            least = iae;
            best = int(k - 1);
        }
    }
    return best;
}

} // namespace

class HeatMapPictureTest : public QObject {
    Q_OBJECT

private slots:
    void ringMarksTheBestCell_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("across");
        QTest::addColumn<int>("up");
        QTest::newRow("best third up the first column")
            << QStringList{"--sweep", "Kp=-1:0:5", "--sweep", "Kd=0:0,8:4"} << 5 << 4;
        QTest::newRow("best inside the bottom row")
            << QStringList{"--sweep", "Kd=0,2:0,6:5", "--sweep", "Kp=-0,3:0,6:4"} << 5 << 4;
        QTest::newRow("best at the foot of the second column of a tall grid")
            << QStringList{"--sweep", "Kd=0:2:5", "--sweep", "Kp=0:1:7"} << 5 << 7;
        // With a bound of 0 the gains change nothing: every point ties with the first.
        QTest::newRow("every point ties, so the first is the best")
            << QStringList{"OutputBound=0", "--sweep", "Kp=0:1:3", "--sweep", "Ki=0:1:4"} << 3 << 4;
    }

    void ringMarksTheBestCell() {
        QFETCH(QStringList, arguments);
        QFETCH(int, across);
        QFETCH(int, up);

        QTemporaryDir dir;
        const QString path = dir.filePath("map.png");
        QProcess trace;
        trace.start(PID_TRACE_PATH,
                    QStringList{"--separator", ","} + arguments + QStringList{"--plot", path});
        QVERIFY(trace.waitForFinished(60000));
        QCOMPARE(trace.exitCode(), 0);
        const int best = BestPoint(trace.readAllStandardOutput());
        QVERIFY(best >= 0);
        // The first field varies slowest; its values run left to right, the second's upwards.
        const int bestAcross = best / up, bestUp = best % up;

        const QImage picture = QImage(path).convertToFormat(QImage::Format_RGB32);
        const QRect frame = PlotFrame(picture);
        QVERIFY2(frame.width() > 100 && frame.height() > 100,
                 qPrintable(QStringLiteral("frame %1x%2").arg(frame.width()).arg(frame.height())));
        const double cellWidth = double(frame.width()) / across;
        const double cellHeight = double(frame.height()) / up;
        for (int a = 0; a < across; ++a) {
            for (int u = 0; u < up; ++u) {
                const QRectF cell(frame.left() + a * cellWidth,
                                  frame.bottom() + 1 - (u + 1) * cellHeight, cellWidth, cellHeight);
                const Marks marks = MarksInCell(picture, cell);
                const QString where = QStringLiteral("cell %1,%2").arg(a).arg(u);
                if (a != bestAcross || u != bestUp) {
                    QVERIFY2(marks.Count == 0, qPrintable(where + " is marked"));
                    continue;
                }
                QVERIFY2(marks.Count > 20, qPrintable(where + ", the best, has no ring"));
                const QPointF centre = marks.Sum / marks.Count;
                QVERIFY2(std::abs(centre.x() - cell.center().x()) < 1.5 &&
                             std::abs(centre.y() - cell.center().y()) < 1.5,
                         qPrintable(QStringLiteral("the ring's centre %1,%2 is not the cell's")
                                        .arg(centre.x())
                                        .arg(centre.y())));
            }
        }
    }
};

QTEST_GUILESS_MAIN(HeatMapPictureTest)
#include "HeatMapPictureTest.moc"
