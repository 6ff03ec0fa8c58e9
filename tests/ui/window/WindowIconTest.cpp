// SPDX-License-Identifier: MIT
// The icon as desktops and the window's title bar draw it, at the sizes they ask for.
#include <QIcon>
#include <QImage>
#include <QTest>

#include <functional>

namespace {

bool Dark(QRgb pixel) {
    return qRed(pixel) < 64 && qGreen(pixel) < 64 && qBlue(pixel) < 64;
}

} // namespace

class WindowIconTest : public QObject {
    Q_OBJECT

private slots:
    void frameIsWholeOnEverySide_data() {
        QTest::addColumn<int>("size");
        for (const int size : {16, 24, 32, 48}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 px").arg(size))) << size;
        }
    }

    // The outermost ring of pixels is the black frame, as dark on the top and left as on the
    // bottom and right: no side of it falls half outside the picture.
    void frameIsWholeOnEverySide() {
        QFETCH(int, size);
        const QImage image = QIcon(QStringLiteral(":/icons/window-icon.svg"))
                                 .pixmap(size, size)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(size, size));
        const int last = size - 1;
        const struct {
            const char* Side;
            std::function<QPoint(int)> At;
        } sides[] = {
            {"top", [](int i) { return QPoint(i, 0); }},
            {"left", [](int i) { return QPoint(0, i); }},
            {"bottom", [last](int i) { return QPoint(i, last); }},
            {"right", [last](int i) { return QPoint(last, i); }},
        };
        for (const auto& side : sides) {
            for (int i = 0; i < size; ++i) {
                const QPoint at = side.At(i);
                if (!Dark(image.pixel(at))) {
                    QFAIL(qPrintable(QStringLiteral("the %1 edge is not dark at (%2, %3): #%4")
                                         .arg(QLatin1String(side.Side))
                                         .arg(at.x())
                                         .arg(at.y())
                                         .arg(image.pixel(at), 8, 16, QLatin1Char('0'))));
                }
            }
        }
    }
};

QTEST_MAIN(WindowIconTest)
#include "WindowIconTest.moc"
