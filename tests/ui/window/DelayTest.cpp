// SPDX-License-Identifier: MIT
#include "tests/support/WindowTestSupport.h"

#include <QList>

#include <limits>

class DelayTest : public QObject {
    Q_OBJECT

private slots:
    // The functions installed by passes refer to its local variables, so they must not outlive it;
    // Qt Test calls this after each row, also a failed one. processesPostedEvents relies on the
    // empty function bringing real event processing back.
    void cleanup() {
        SetTickSource({});
        SetEventProcessing({});
    }

    void passes_data() {
        QTest::addColumn<int>("milliseconds");
        QTest::addColumn<QList<uint>>("ticks");
        QTest::addColumn<int>("passes");

        // The time is compared after a pass, so even a zero or negative wait processes events
        // once.
        QTest::newRow("zero") << 0 << QList<uint>{5, 5} << 1;
        QTest::newRow("negative") << -5 << QList<uint>{5, 5} << 1;
        QTest::newRow("most negative") << std::numeric_limits<int>::min() << QList<uint>{5, 5} << 1;
        // Start 7, then 7, 7 and 8: elapsed 0, 0 and 1, so the third pass is the last.
        QTest::newRow("one, tick unchanged at the first pass") << 1 << QList<uint>{7, 7, 7, 8} << 3;
        QTest::newRow("one, tick moved before the first pass") << 1 << QList<uint>{7, 23} << 1;
        QTest::newRow("the pass that reaches the time is the last")
            << 30 << QList<uint>{100, 115, 131} << 2;
        // Elapsed time is an unsigned 32-bit difference: from 4294967290 the readings 4294967295,
        // 0 and 10 give 5, 6 and 16.
        QTest::newRow("wrap, ends when reached")
            << 16 << QList<uint>{4294967290u, 4294967295u, 0, 10} << 3;
        // Reading 13 is 19 ms after the start, one short of 20, so a fourth pass is needed.
        QTest::newRow("wrap, not shortened")
            << 20 << QList<uint>{4294967290u, 4294967295u, 0, 13, 14} << 4;
        QTest::newRow("start at the last value")
            << 1 << QList<uint>{4294967295u, 4294967295u, 0} << 2;
        QTest::newRow("largest wait")
            << std::numeric_limits<int>::max() << QList<uint>{0, 2147483646u, 2147483647u} << 2;
        // Taken as a signed number, 3000000000 would be negative and seem shorter than the wait.
        QTest::newRow("elapsed beyond the signed 32-bit range")
            << std::numeric_limits<int>::max() << QList<uint>{0, 3000000000u} << 1;
    }

    // The tick is read once on entry and once before each pass of event processing.
    void passes() {
        QFETCH(int, milliseconds);
        QFETCH(QList<uint>, ticks);
        QFETCH(int, passes);

        int reads = 0;
        // Past the end of the list the last tick repeats, so surplus reads show up as a wrong
        // count instead of an index out of range.
        SetTickSource([&] { return ticks.at(std::min<qsizetype>(reads++, ticks.size() - 1)); });
        int processed = 0;
        SetEventProcessing([&] { ++processed; });
        Delay(milliseconds);
        QCOMPARE(processed, passes);
        QCOMPARE(reads, passes + 1);
    }

    void processesPostedEvents() {
        QObject target;
        bool delivered = false;
        QMetaObject::invokeMethod(
            &target, [&] { delivered = true; }, Qt::QueuedConnection);
        // A clock that stands still is enough for a wait of zero; a positive wait would not end
        // with it.
        SetTickSource([] { return 1u; });
        Delay(0);
        QVERIFY(delivered);
    }

    void tickCount_data() {
        QTest::addColumn<qulonglong>("nanoseconds");
        QTest::addColumn<uint>("milliseconds");
        // The tick moves in steps of 15.625 ms and the fraction is dropped: 15, 31, 46. At 1.01 s
        // the 64th step is the last one complete, which gives 1000.
        QTest::newRow("boot") << 0ull << 0u;
        QTest::newRow("just before the first tick") << 15'624'999ull << 0u;
        QTest::newRow("first tick") << 15'625'000ull << 15u;
        QTest::newRow("second tick") << 31'250'000ull << 31u;
        QTest::newRow("third tick") << 46'875'000ull << 46u;
        QTest::newRow("one second") << 1'000'000'000ull << 1000u;
        QTest::newRow("between ticks") << 1'010'000'000ull << 1000u;
        QTest::newRow("last value before the wrap")
            << 274'877'906ull * 15'625'000ull << 4294967281u;
        // Step 274877907 is 4294967296 whole milliseconds, exactly 2^32, so the 32-bit result
        // starts again at 0.
        QTest::newRow("wrapped") << 274'877'907ull * 15'625'000ull << 0u;
    }

    void tickCount() {
        QFETCH(qulonglong, nanoseconds);
        QFETCH(uint, milliseconds);
        QCOMPARE(TickCountAt(nanoseconds), milliseconds);
    }
};

PID_WINDOW_TEST_MAIN(DelayTest)
#include "DelayTest.moc"
