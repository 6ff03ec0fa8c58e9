// SPDX-License-Identifier: MIT
#include "chart/ChartTextCache.h"

#include "ui/look/ProgramLook.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

// The pixel columns a laid-out text inks, counted from where it is drawn, as the chart draws its
// labels: the first and the last.
struct Ink {
    int Left = -1;
    int Right = -1;
};

Ink InkOf(const QFont& font, const QStaticText& text) {
    constexpr int kOrigin = 20;
    QImage image(600, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawStaticText(QPoint(kOrigin, kOrigin), text);
    painter.end();
    Ink ink;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                ink.Left = ink.Left < 0 ? x - kOrigin : ink.Left;
                ink.Right = x - kOrigin;
                break;
            }
        }
    }
    return ink;
}

// The cache's width is the room the drawn text takes: its ink lies inside it and reaches to
// within a few pixels of its end.
void VerifyWidthFitsTheInk(ChartTextCache& cache, const QFont& font, const QString& text) {
    const int width = cache.Width(font, text);
    const Ink ink = InkOf(font, cache.Text(font, text));
    const QString what = QStringLiteral("%1 at %2 px: width %3, ink %4 .. %5")
                             .arg(text)
                             .arg(QFontInfo(font).pixelSize())
                             .arg(width)
                             .arg(ink.Left)
                             .arg(ink.Right);
    QVERIFY2(ink.Left >= 0 && ink.Right < width && ink.Right >= width - 4, qPrintable(what));
}

} // namespace

class ChartTextCacheTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void aFontChangeLaysTheTextsOutAgain();
    void theCacheStaysWithinItsCap();
};

void ChartTextCacheTest::initTestCase() {
    InstallFontStandIns();
}

void ChartTextCacheTest::aFontChangeLaysTheTextsOutAgain() {
    const QFont small("Arial", 8);
    const QFont large("Arial", 20);
    const QString text = QStringLiteral("-12,345.678");

    ChartTextCache cache;
    VerifyWidthFitsTheInk(cache, small, text);
    VerifyWidthFitsTheInk(cache, large, text);
    QVERIFY(cache.Width(large, text) > cache.Width(small, text) * 2);
    QCOMPARE(cache.Text(large, text).text(), text);
    VerifyWidthFitsTheInk(cache, small, text);
    // Texts of the previous font are gone, not kept beside the new ones.
    QCOMPARE(cache.Size(), qsizetype{1});
}

void ChartTextCacheTest::theCacheStaysWithinItsCap() {
    const QFont font("Arial", 8);
    ChartTextCache cache;
    for (qsizetype i = 0; i < ChartTextCache::kMaximumTexts; ++i) {
        cache.Text(font, QString::number(i));
    }
    QCOMPARE(cache.Size(), ChartTextCache::kMaximumTexts);
    // Known texts come from the cache and add nothing.
    cache.Text(font, QStringLiteral("0"));
    QCOMPARE(cache.Size(), ChartTextCache::kMaximumTexts);

    const QString beyond = QStringLiteral("one more");
    VerifyWidthFitsTheInk(cache, font, beyond);
    QVERIFY(cache.Size() <= ChartTextCache::kMaximumTexts);
    QCOMPARE(cache.Text(font, beyond).text(), beyond);
}

QTEST_MAIN(ChartTextCacheTest)
#include "ChartTextCacheTest.moc"
