// SPDX-License-Identifier: MIT
#include "ui/chart/ChartTextCache.h"

#include "ui/look/ProgramLook.h"

#include <QTest>
#include <QTransform>

#include <cmath>

namespace {

// The width of the text laid out afresh, without any cache.
int FreshWidth(const QFont& font, const QString& text) {
    // Mirrors what the cache has to return: plain text, so that no character is taken for markup,
    // laid out in the font and rounded up, so that a width of 41.2 counts as 42.
    QStaticText laidOut(text);
    laidOut.setTextFormat(Qt::PlainText);
    laidOut.prepare(QTransform(), font);
    return static_cast<int>(std::ceil(laidOut.size().width()));
}

} // namespace

// Checks the cache against FreshWidth, which lays the text out without it, so a stale entry shows
// up as a wrong width.
class ChartTextCacheTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void aFontChangeLaysTheTextsOutAgain();
    void theCacheStaysWithinItsCap();
};

void ChartTextCacheTest::initTestCase() {
    // Qt Test calls initTestCase before the other slots, so the fonts are in place before a text
    // is measured.
    InstallFontStandIns();
}

void ChartTextCacheTest::aFontChangeLaysTheTextsOutAgain() {
    const QFont small("Arial", 8);
    const QFont large("Arial", 20);
    const QString text = QStringLiteral("-12,345.678");
    // The two fonts must measure differently, or the comparisons below would hold even for a cache
    // that ignored the font.
    QVERIFY(FreshWidth(large, text) > FreshWidth(small, text));

    ChartTextCache cache;
    QCOMPARE(cache.Width(small, text), FreshWidth(small, text));
    QCOMPARE(cache.Width(large, text), FreshWidth(large, text));
    QCOMPARE(cache.Text(large, text).text(), text);
    QCOMPARE(cache.Width(small, text), FreshWidth(small, text));
    // Texts of the previous font are gone, not kept beside the new ones.
    QCOMPARE(cache.Size(), qsizetype{1});
}

void ChartTextCacheTest::theCacheStaysWithinItsCap() {
    const QFont font("Arial", 8);
    ChartTextCache cache;
    // The numbers are distinct texts, so this fills the cache exactly to its cap.
    for (qsizetype i = 0; i < ChartTextCache::kMaximumTexts; ++i) {
        cache.Text(font, QString::number(i));
    }
    QCOMPARE(cache.Size(), ChartTextCache::kMaximumTexts);
    // Known texts come from the cache and add nothing.
    cache.Text(font, QStringLiteral("0"));
    QCOMPARE(cache.Size(), ChartTextCache::kMaximumTexts);

    const QString beyond = QStringLiteral("one more");
    // A text past the cap still gets its right width; how the cache makes room is left open, as
    // long as it stays within the cap.
    QCOMPARE(cache.Width(font, beyond), FreshWidth(font, beyond));
    QVERIFY(cache.Size() <= ChartTextCache::kMaximumTexts);
    QCOMPARE(cache.Text(font, beyond).text(), beyond);
}

QTEST_MAIN(ChartTextCacheTest)
#include "ChartTextCacheTest.moc"
