// SPDX-License-Identifier: MIT
#include "ui/window/ScreenPlacement.h"

#include <QTest>

// Runs PlaceInside on one designed window rectangle against a table of available screen areas and
// compares the result exactly. The rows vary only the area, and the expected size stays 999 x 594
// throughout, so the window may be moved but never shrunk.
class ScreenPlacementTest : public QObject {
    Q_OBJECT

private slots:
    void placeInside_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("placed");
        const QRect designed(399, 270, 999, 594);
        QTest::newRow("room to spare keeps the place") << QRect(0, 0, 1600, 1200) << designed;
        QTest::newRow("exactly room keeps the place") << QRect(399, 270, 999, 594) << designed;
        // The right end would be 399 + 999 = 1398, past 1280, so x becomes 1280 - 999 = 281.
        QTest::newRow("too narrow moves left")
            << QRect(0, 0, 1280, 1024) << QRect(281, 270, 999, 594);
        QTest::newRow("too low moves up") << QRect(0, 0, 1600, 768) << QRect(399, 174, 999, 594);
        QTest::newRow("800 x 600 moves left and up")
            << QRect(0, 0, 800, 600) << QRect(0, 6, 999, 594);
        // 700 - 999 is negative, so the area's left edge wins and the window sticks out on the
        // right.
        QTest::newRow("too small keeps the top-left corner inside")
            << QRect(0, 0, 700, 500) << QRect(0, 0, 999, 594);
        QTest::newRow("a panel above keeps the corner below it")
            << QRect(0, 40, 700, 460) << QRect(0, 40, 999, 594);
        QTest::newRow("an area left of the place moves the window to it")
            << QRect(-1600, 0, 1600, 1200) << QRect(-999, 270, 999, 594);
    }

    void placeInside() {
        QFETCH(QRect, available);
        QFETCH(QRect, placed);
        QCOMPARE(PlaceInside(QRect(399, 270, 999, 594), available), placed);
    }
};

QTEST_APPLESS_MAIN(ScreenPlacementTest)
#include "ScreenPlacementTest.moc"
