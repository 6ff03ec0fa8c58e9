// SPDX-License-Identifier: MIT
#include "chart/TChart.h"
#include "chart/ChartScale.h"
#include "chart/TransientChart.h"
#include "simulation/RegulatorRun.h"
#include "tests/support/ChartHost.h"
#include "text/NumberText.h"
#include "text/RegionalSeparator.h"
#include "ui/look/ProgramLook.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <functional>
#include <langinfo.h>
#include <limits>
#include <locale.h>
#include <memory>
#include <optional>

using ChartChange = std::function<void(TChart&)>;
// Lets a ChartChange travel in a QVariant, which QTest::addColumn and QFETCH need for the rows of
// changesShowAsOnAFreshChart. It stands outside the unnamed namespace because the macro
// specialises a Qt template at global scope.
Q_DECLARE_METATYPE(ChartChange)

namespace {

// Red, blue, green and yellow are the line colours of series 0 to 3 in that order. The tests
// compare pixels with them exactly, so a changed pen colour or a blended, antialiased line would
// no longer be counted.
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 128, 0);
const QColor kYellow(255, 255, 0);
const QColor kBlack(0, 0, 0);
const QColor kGray(128, 128, 128);
const QColor kWhite(255, 255, 255);

// Builds the common starting point of the tests: a configured chart without points at a fixed size
// of 769 by 465, which defaultRunImage checks. The chart is not shown; grab() paints a hidden
// widget too. The caller owns it.
std::unique_ptr<TChart> MakeChart() {
    auto chart = std::make_unique<TChart>();
    ConfigureTransientChart(*chart);
    chart->resize(769, 465);
    return chart;
}

// The state after one default run from the initial output of the window, with the chart filled.
SimulationState DefaultRun(TChart& chart) {
    SimulationState state;
    state.Reset();
    // Set after Reset, so that the reset cannot overwrite the initial output.
    state.ProcessOutput = 10.0;
    // The host only refers the run to the chart and lives no longer than this function; the chart
    // keeps the drawn points, and the returned state carries the traces that tests compare with
    // them.
    ChartHost host(chart);
    RunRegulator(state, host);
    return state;
}

// Gives a trace with the same value at each place. Tests then overwrite single places, for example
// one 0.01 among zeros, to set the ends of the automatic left range.
TraceBuffer Filled(double value) {
    TraceBuffer buffer;
    buffer.fill(value);
    return buffer;
}

// Counts exact matches only. The area is clipped to the picture first, so parts outside count as
// no match, and an area wholly outside gives an empty rectangle, no loop pass and 0.
int CountColour(const QImage& image, const QRect& area, const QColor& colour) {
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            count += image.pixelColor(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

// The map is a snapshot of the chart's current range and plot. A test that needs the scale from
// before a drag must take it before the drag.
ScaleMap BottomMap(const TChart& chart) {
    const QRect plot = chart.PlotRect();
    return ScaleMap(chart.BottomAxisRange(), plot.left(), plot.right());
}

// Bottom comes before top because pixel rows grow downwards: the range's minimum falls on
// plot.bottom() and its maximum on plot.top().
ScaleMap LeftMap(const TChart& chart) {
    const QRect plot = chart.PlotRect();
    return ScaleMap(chart.LeftAxisRange(), plot.bottom(), plot.top());
}

// Rounds to the nearest pixel in both directions, so a check of that one pixel holds only if the
// chart places its points by the same scale and rounding.
QPoint PixelAt(const TChart& chart, double x, double y) {
    return QPoint(static_cast<int>(std::lround(BottomMap(chart).ToPixel(x))),
                  static_cast<int>(std::lround(LeftMap(chart).ToPixel(y))));
}

// QTest::mouseMove carries no buttons, so the drag's moves are sent as events of their own.
void Drag(TChart& chart, Qt::MouseButton button, QPoint from, QPoint to) {
    QTest::mousePress(&chart, button, Qt::NoModifier, from);
    // Two moves are sent, one halfway and one at the end, so the chart has to cope with a drag
    // that arrives in steps. For a zero drag both moves carry the starting point.
    const QPoint middle = (from + to) / 2;
    for (const QPoint& position : {middle, to}) {
        // A move event names no button as its cause, hence NoButton, while the held button goes
        // into the state of pressed buttons. Without that state the chart would see a plain hover.
        QMouseEvent move(QEvent::MouseMove, position, chart.mapToGlobal(position), Qt::NoButton,
                         button, Qt::NoModifier);
        // sendEvent delivers at once and does not take ownership, which is why the event can live
        // on the stack.
        QApplication::sendEvent(&chart, &move);
    }
    QTest::mouseRelease(&chart, button, Qt::NoModifier, to);
}

// Shows the chart and works off the events that showing it left behind, so that a PaintCounter
// installed afterwards does not count the first paints. Gives false when the window was not
// exposed within Qt's waiting time.
bool ShowAndSettle(TChart& chart) {
    chart.show();
    const bool exposed = QTest::qWaitForWindowExposed(&chart);
    QCoreApplication::processEvents();
    return exposed;
}

// Counts the paint events a widget receives while it lives.
class PaintCounter : public QObject {
public:
    // Keeps a reference and hooks itself in as an event filter, so the widget must outlive the
    // counter: the destructor still calls into it to take the filter out.
    explicit PaintCounter(QWidget& widget) : widget_(widget) { widget_.installEventFilter(this); }
    ~PaintCounter() override { widget_.removeEventFilter(this); }
    int Count() const { return count_; }
    bool eventFilter(QObject*, QEvent* event) override {
        count_ += event->type() == QEvent::Paint ? 1 : 0;
        // False lets the event go on to the widget, so counting does not suppress the painting.
        return false;
    }

private:
    QWidget& widget_;
    int count_ = 0;
};

// The thousands separator of the regional settings, read from the C library; empty where they
// give none or cannot be read.
QString RegionalThousandsSeparator() {
    const locale_t regional = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (regional == static_cast<locale_t>(nullptr)) {
        return {};
    }
    // The text is copied into a QString before the locale is freed, because the C library's string
    // may go with the locale. Only the first character is kept; an empty separator stays empty.
    const QString separator = QString::fromUtf8(nl_langinfo_l(THOUSEP, regional)).left(1);
    freelocale(regional);
    return separator;
}

// A text as the chart's legend writes it, black on white in Arial 8, cut to its ink.
QImage InkedText(const QString& text) {
    const QFont font(QStringLiteral("Arial"), 8);
    const QFontMetrics metrics(font);
    // Four pixels of margin on each side keep glyph parts that reach beyond the advance width or
    // the line height inside the picture. The format matters as well: QImage's comparison in Find
    // also requires equal formats.
    QImage image(metrics.horizontalAdvance(text) + 8, metrics.height() + 8, QImage::Format_RGB32);
    image.fill(kWhite);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(kBlack);
    painter.drawText(QPoint(4, 4 + metrics.ascent()), text);
    painter.end();
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Any pixel that is not pure white counts as ink, so the soft edges of antialiased
            // letters belong to the pattern. The united rectangle starts out null and takes the
            // first inked pixel as it is.
            if (image.pixelColor(x, y) != kWhite) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    // For a text without ink the rectangle stays null, and QImage::copy then returns the whole
    // picture instead of an empty one.
    return image.copy(ink);
}

// Where the picture shows the pattern inside the area, pixel for pixel; nothing when nowhere.
std::optional<QPoint> Find(const QImage& image, const QRect& area, const QImage& pattern) {
    // QRect::bottom() is the last row inside, hence the + 1. In an area of rows 0 to 9 a pattern
    // three rows high is tried down to y = 7, since 7 + 3 = 10. The search goes row by row and
    // returns the first match.
    for (int y = area.top(); y + pattern.height() <= area.bottom() + 1; ++y) {
        for (int x = area.left(); x + pattern.width() <= area.right() + 1; ++x) {
            if (image.copy(x, y, pattern.width(), pattern.height()) == pattern) {
                return QPoint(x, y);
            }
        }
    }
    return std::nullopt;
}

// The tolerance itself still counts as near. A NaN on either side makes the comparison false, so
// it fails the test instead of passing unnoticed.
bool Near(double actual, double expected, double tolerance) {
    return std::fabs(actual - expected) <= tolerance;
}

} // namespace

// Checks the chart from outside in three ways: by its reported ranges and labels, by counting
// colours in a grabbed picture, and by sending mouse drags and reading the ranges afterwards. Each
// test builds its own chart, so no state passes between them. A slot ending in _data supplies the
// rows that the slot of the same name fetches, and Qt Test runs that slot once per row; the column
// names and types must agree in both.
class TChartTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void legendListsTheSeriesTitlesInOrder();
    void emptyChartShowsTitleLegendAndEmptyAxes();
    void automaticRangesFollowAllSeries();
    void zeroRangeDrawsTheFlatLineInTheMiddle();
    void pointsWithoutAPlaceBreakTheCurve_data();
    void pointsWithoutAPlaceBreakTheCurve();
    void aLongCurveKeepsEveryColumnsExtremes();
    void labelsNeverOverlap_data();
    void labelsNeverOverlap();
    void labelsUseTheGivenDecimalSeparator_data();
    void labelsUseTheGivenDecimalSeparator();
    void labelsGroupDigitsApartFromTheDecimalSeparator_data();
    void labelsGroupDigitsApartFromTheDecimalSeparator();
    void hugeLabelsKeepTheirLeadingDigits_data();
    void hugeLabelsKeepTheirLeadingDigits();
    void changesShowAsOnAFreshChart_data();
    void changesShowAsOnAFreshChart();
    void seriesOperationsOnlyScheduleARepaint();
    void defaultRunImage();
    void legendShowsTheLineSamplesInOrder();
    void zoomDragZoomsAndStopsAutomaticScaling();
    void aGrownChartIsTheSmallerOneMagnifiedAndZoomsWhereItIsShown();
    void dragUpOrLeftRestoresAutomaticScaling_data();
    void dragUpOrLeftRestoresAutomaticScaling();
    void dragsThatDoNothing_data();
    void dragsThatDoNothing();
    void rightDragPans();
    void zoomRectangleShowsWhileDragging();
};

// Qt Test calls this once before the other slots. The fonts have to be in place before a chart
// measures its labels or InkedText writes a title, as both must end up with the same glyphs.
void TChartTest::initTestCase() {
    InstallFontStandIns();
}

// The line samples' colours and widths are checked by legendShowsTheLineSamplesInOrder.
void TChartTest::legendListsTheSeriesTitlesInOrder() {
    const auto chart = MakeChart();
    // Converted to the format of InkedText's pictures, without which Find could not match even
    // identical pixels.
    const QImage image = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect legend = chart->LegendRect();
    int previousRight = legend.left();
    for (const QString& title :
         {QStringLiteral("Прежнее значение выхода"), QStringLiteral("Сигнал ПИД-регулятора"),
          QStringLiteral("Ошибка (вход-выход)"), QStringLiteral("Сигнал на выходе")}) {
        const QImage text = InkedText(title);
        const std::optional<QPoint> at = Find(image, legend, text);
        QVERIFY2(at.has_value(), qPrintable(title));
        // Each title has to start to the right of where the one before it ended, which proves the
        // order and rules out finding the same place twice.
        QVERIFY2(at->x() > previousRight, qPrintable(title));
        // Nothing more is written beside it: the whole title and only it.
        const QRect own(*at, text.size());
        const QRect around = own.adjusted(-3, -2, 3, 2);
        // Counts everything that is not white. The surroundings add three columns on each side and
        // two rows above and below: for a title of 100 by 10 pixels that is 106 by 14, or 1484
        // pixels, and the 484 added ones must all be white for both counts to agree.
        const auto inked = [&](const QRect& area) {
            return area.width() * area.height() - CountColour(image, area, kWhite);
        };
        QCOMPARE(inked(around), inked(own));
        previousRight = at->x() + text.width();
    }
}

void TChartTest::emptyChartShowsTitleLegendAndEmptyAxes() {
    const auto chart = MakeChart();
    QVERIFY(chart->LeftAxisLabels().empty());
    QVERIFY(chart->BottomAxisLabels().empty());
    const QImage image = chart->grab().toImage();
    const QRect plot = chart->PlotRect();
    // One pixel is taken off each side to leave out the plot's frame.
    const QRect inside = plot.adjusted(1, 1, -1, -1);
    QCOMPARE(CountColour(image, inside, chart->palette().window().color()),
             inside.width() * inside.height());
    // Yellow belongs to the last series, so its sample shows that the legend lists series that
    // have no points yet.
    QVERIFY(CountColour(image, chart->LegendRect(), kYellow) > 0);
}

void TChartTest::automaticRangesFollowAllSeries() {
    const auto chart = MakeChart();
    const SimulationState state = DefaultRun(*chart);
    // Both ends start at 0 because series 0 of the first run is a flat line at 0. The three traces
    // may widen the range from there but cannot move it off zero.
    double minimum = 0.0;
    double maximum = 0.0;
    for (const TraceBuffer* buffer : {&state.PidTrace, &state.ErrorTrace, &state.OutputTrace}) {
        minimum = std::min(minimum, *std::min_element(buffer->begin(), buffer->end()));
        maximum = std::max(maximum, *std::max_element(buffer->begin(), buffer->end()));
    }
    QVERIFY(chart->AutomaticScaling());
    QVERIFY(chart->BottomAxisRange() == (AxisRange{0, 99}));
    QVERIFY(chart->LeftAxisRange() == (AxisRange{minimum, maximum}));

    // New points below the others widen the left axis at once.
    ShowTrace(*chart, 3, Filled(-50.0));
    QVERIFY(chart->LeftAxisRange() == (AxisRange{-50.0, maximum}));
    QCOMPARE(chart->BottomAxisLabels().front().Text, QString("0"));
}

void TChartTest::zeroRangeDrawsTheFlatLineInTheMiddle() {
    const auto chart = MakeChart();
    ShowTrace(*chart, 0, Filled(0.0));
    // A range without extent is reported as it is, not widened. The chart has to handle the zero
    // span when it places the line and when it chooses labels, of which exactly one is left.
    QVERIFY(chart->LeftAxisRange() == (AxisRange{0, 0}));
    const auto labels = chart->LeftAxisLabels();
    QCOMPARE(labels.size(), std::size_t{1});
    QCOMPARE(labels.front().Text, QString("0"));
    const QRect plot = chart->PlotRect();
    const QImage image = chart->grab().toImage();
    const int middle = (plot.top() + plot.bottom()) / 2;
    QCOMPARE(CountColour(image, QRect(plot.left() + 1, middle, plot.width() - 2, 1), kRed),
             plot.width() - 2);
    // The same count over the whole inside as in the middle row alone means that no red pixel lies
    // in any other row.
    QCOMPARE(CountColour(image, plot.adjusted(1, 1, -1, -1), kRed), plot.width() - 2);
}

// A curve of far more points than pixel columns (a long run) is drawn through each column's
// extremes: a lone spike still reaches its pixel, and a curve that swings at every point fills
// its band in every column.
void TChartTest::aLongCurveKeepsEveryColumnsExtremes() {
    const auto chart = MakeChart();
    // The plot is narrower than the 769 pixels of the chart, so more than 1300 points share each
    // column on average. Drawing only some of them would most likely lose the two single spikes.
    std::vector<double> spikes(1000000, 0.0);
    spikes[654321] = 10.0;
    spikes[123457] = -10.0;
    ShowTrace(*chart, 0, spikes);
    std::vector<double> swings(spikes.size());
    for (std::size_t j = 0; j < swings.size(); ++j) {
        // The swings reach 5 either way and the spikes 10, so the left axis runs from -10 to 10.
        // Zero then falls on the middle row, and only the spikes can come near the top and bottom
        // edges.
        swings[j] = j % 2 == 0 ? -5.0 : 5.0;
    }
    ShowTrace(*chart, 2, swings);
    const QRect plot = chart->PlotRect();
    const QImage image = chart->grab().toImage();
    // The swings cross the middle row in every column, drawn over series 0's zeros there.
    const int middle = (plot.top() + plot.bottom()) / 2;
    QCOMPARE(CountColour(image, QRect(plot.left() + 1, middle, plot.width() - 2, 1), kGreen),
             plot.width() - 2);
    // Three rows at each edge leave room for rounding, while the swings, ending a quarter of the
    // height away, could not fill in for a missing spike; they are green in any case.
    QVERIFY(CountColour(image, QRect(plot.left(), plot.top(), plot.width(), 3), kRed) > 0);
    QVERIFY(CountColour(image, QRect(plot.left(), plot.bottom() - 2, plot.width(), 3), kRed) > 0);
}

void TChartTest::pointsWithoutAPlaceBreakTheCurve_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("at");
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinite") << infinity << 50;
    QTest::newRow("minus infinite") << -infinity << 50;
    QTest::newRow("not a number") << nan << 50;
    // With the bad value at the start there is no curve before the break, and the bottom axis has
    // to begin at the next point.
    QTest::newRow("not a number first") << nan << 0;
}

// A value that has no place on the chart (a caller may pass any) is left out of the axes and
// breaks the curve there; the chart still paints, in finite time, with finite labels.
void TChartTest::pointsWithoutAPlaceBreakTheCurve() {
    QFETCH(double, value);
    QFETCH(int, at);
    const auto chart = MakeChart();
    TraceBuffer values = Filled(2.0);
    // The dip at place 1 gives the left axis its minimum of -1, so the expected range is -1 to 2.
    // It lies beside both tested places, 0 and 50, and is not overwritten by them.
    values[1] = -1.0;
    values[at] = value;
    ShowTrace(*chart, 2, values);
    const QImage image = chart->grab().toImage();

    QVERIFY(chart->LeftAxisRange() == (AxisRange{-1.0, 2.0}));
    // A point that cannot be placed does not count for its X either: when place 0 is bad, the axis
    // starts at 1. A bad point in the middle leaves both ends alone.
    QVERIFY(chart->BottomAxisRange() == (AxisRange{at == 0 ? 1.0 : 0.0, 99}));
    const auto labels = chart->LeftAxisLabels();
    QVERIFY(labels.size() >= 2);
    for (const TAxisLabel& label : labels) {
        QVERIFY(label.Value >= -1.0 && label.Value <= 2.0);
    }
    // The flat line at 2 runs on both sides of the break, not across it.
    const QPoint before = PixelAt(*chart, at - 5, 2.0), after = PixelAt(*chart, at + 5, 2.0);
    QCOMPARE(image.pixelColor(after), kGreen);
    if (at > 0) {
        QCOMPARE(image.pixelColor(before), kGreen);
        QVERIFY(image.pixelColor(PixelAt(*chart, at, 2.0)) != kGreen);
    }
}

void TChartTest::labelsNeverOverlap_data() {
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");

    QTest::newRow("default run") << -1.98669330795061 << 11.9866933079506;
    QTest::newRow("zero range") << 0.0 << 0.0;
    QTest::newRow("negative only") << -7.25 << -3.5;
    QTest::newRow("thousands") << -12345.0 << 98765.0;
    QTest::newRow("fractions") << 0.0 << 0.01;
    // The span of 3.4e308 is beyond the largest double, so a plain maximum minus minimum would
    // become infinite.
    QTest::newRow("double limits") << -1.7e308 << 1.7e308;
    QTest::newRow("huge positive") << 1e307 << 1e308;
    QTest::newRow("tiny range") << 0.0 << 1e-300;
    // Only a few doubles lie between these two limits. A label step smaller than their spacing
    // would not advance, giving repeated values or a loop without end.
    QTest::newRow("tiny range far from zero") << 1.0 << 1.0 + 1e-15;
}

void TChartTest::labelsNeverOverlap() {
    QFETCH(double, minimum);
    QFETCH(double, maximum);

    const auto chart = MakeChart();
    TraceBuffer values;
    for (int j = 0; j < kTraceCapacity; ++j) {
        // Runs from 0 at the first place to 1 at the last. The long double matters for the double
        // limits row, where the difference taken in double would overflow; where long double has a
        // wider range, the sum stays finite and only the result is narrowed.
        const long double share = j / (kTraceCapacity - 1.0L);
        values[j] =
            static_cast<double>(minimum + share * (static_cast<long double>(maximum) - minimum));
    }
    ShowTrace(*chart, 2, values);
    chart->grab();

    const QRect plot = chart->PlotRect();
    // Long label texts must not squeeze the plot away: at 769 by 465 it has to stay wider than 256
    // pixels and higher than 232.
    QVERIFY(plot.width() > chart->width() / 3);
    QVERIFY(plot.height() > chart->height() / 2);
    for (const auto& labels : {chart->LeftAxisLabels(), chart->BottomAxisLabels()}) {
        QVERIFY(!labels.empty());
        QVERIFY(labels.size() < 100);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            if (i > 0) {
                // Strictly rising values rule out duplicates, which rounding could cause in the
                // tiny ranges. Given that order it is enough to compare each label's bounds with
                // those of its neighbour.
                QVERIFY(labels[i].Value > labels[i - 1].Value);
                QVERIFY2(!labels[i].Bounds.intersects(labels[i - 1].Bounds),
                         qPrintable(labels[i - 1].Text + " / " + labels[i].Text));
            }
        }
    }
    for (const TAxisLabel& label : chart->LeftAxisLabels()) {
        QVERIFY(label.Value >= minimum && label.Value <= maximum);
        QVERIFY(label.Bounds.top() >= 0 && label.Bounds.bottom() < chart->height());
        QVERIFY(label.Bounds.right() < plot.left());
    }
}

void TChartTest::labelsUseTheGivenDecimalSeparator_data() {
    QTest::addColumn<uint>("separator");
    QTest::newRow("point") << uint(U'.');
    QTest::newRow("comma") << uint(U',');
    QTest::newRow("arabic decimal separator") << uint(U'\u066B');
}

void TChartTest::labelsUseTheGivenDecimalSeparator() {
    QFETCH(uint, separator);
    // Reads the fetched number as a single code point. The length of 1 is needed because no
    // terminating zero follows it.
    const QString expected = QString::fromUcs4(reinterpret_cast<const char32_t*>(&separator), 1);

    const auto chart = MakeChart();
    QCOMPARE(uint(chart->DecimalSeparator()), uint(U'.'));
    TraceBuffer values = Filled(0.0);
    // With a maximum of 0.01 the axis must have labels between whole numbers, the only ones in
    // which a decimal separator can appear.
    values[50] = 0.01;
    ShowTrace(*chart, 2, values);
    // Set after the labels were made: they are made again with it.
    chart->LeftAxisLabels();
    chart->SetDecimalSeparator(char32_t(separator));

    int fractions = 0;
    for (const TAxisLabel& label : chart->LeftAxisLabels()) {
        // Whole values such as 0 carry no decimal separator and would prove nothing.
        if (label.Value == std::trunc(label.Value)) {
            continue;
        }
        ++fractions;
        QCOMPARE(label.Text, FormatAxisLabel(label.Value, expected, QString()));
    }
    // Makes sure the loop compared something; without fractional labels it would pass without a
    // check.
    QVERIFY(fractions > 0);
}

void TChartTest::labelsGroupDigitsApartFromTheDecimalSeparator_data() {
    QTest::addColumn<uint>("separator");
    QTest::newRow("decimal point") << uint(U'.');
    QTest::newRow("decimal comma") << uint(U',');
}

// The group separator comes from the regional settings, as the decimal symbol does, and never
// equals the decimal separator, so 20000 never reads as twenty.
void TChartTest::labelsGroupDigitsApartFromTheDecimalSeparator() {
    QFETCH(uint, separator);
    const auto decimal = static_cast<char32_t>(separator);
    const QString regional = RegionalThousandsSeparator();
    // The expected group character when the regional one cannot be used: a comma, or a point where
    // the comma already marks decimals. With a regional comma and a decimal comma, 20000 has to
    // read 20.000; with a decimal point and the same region, 20,000.
    QString expected = decimal == U',' ? QStringLiteral(".") : QStringLiteral(",");
    if (!regional.isEmpty() && regional != QString::fromUcs4(&decimal, 1)) {
        expected = regional;
    }

    const auto chart = MakeChart();
    chart->SetDecimalSeparator(decimal);
    TraceBuffer values = Filled(0.0);
    // Makes 20000 the upper end of the left axis, where a label with that value is expected.
    values[50] = 20000.0;
    ShowTrace(*chart, 2, values);
    QStringList texts;
    for (const TAxisLabel& label : chart->LeftAxisLabels()) {
        texts << label.Text;
    }
    QVERIFY2(texts.contains(QStringLiteral("20") + expected + QStringLiteral("000")),
             qPrintable(texts.join(QStringLiteral(" | "))));
}

void TChartTest::hugeLabelsKeepTheirLeadingDigits_data() {
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::newRow("setpoint 2E306") << 0.0 << 2e306;
    QTest::newRow("negative") << -1e300 << 0.0;
    QTest::newRow("double limits") << -1.7e308 << 1.7e308;
}

void TChartTest::hugeLabelsKeepTheirLeadingDigits() {
    QFETCH(double, minimum);
    QFETCH(double, maximum);

    const auto chart = MakeChart();
    TraceBuffer values = Filled(minimum);
    values[50] = maximum;
    ShowTrace(*chart, 2, values);
    const QString ellipsis(QChar(u'\u2026'));
    const char32_t groupCharacter = RegionalGroupSeparator(U'.');
    const QString group = QString::fromUcs4(&groupCharacter, 1);
    const QRect plot = chart->PlotRect();
    const QRect title = chart->TitleRect();
    QVERIFY(plot.width() >= chart->width() / 3);

    int cut = 0;
    for (const TAxisLabel& label : chart->LeftAxisLabels()) {
        // The full text of the label, built with the separators the chart uses by default, as the
        // reference for what a shortened label may leave out.
        const QString whole = FormatAxisLabel(label.Value, QStringLiteral("."), group);
        QVERIFY2(label.Bounds.left() >= 0 && label.Bounds.right() < plot.left(),
                 qPrintable(label.Text));
        QVERIFY2(!label.Bounds.intersects(title), qPrintable(label.Text));
        // Labels short enough to fit, such as the one for 0, appear unchanged and are not subject
        // to the rules for cut ones.
        if (label.Text == whole) {
            continue;
        }
        ++cut;
        QVERIFY2(label.Text.endsWith(ellipsis), qPrintable(label.Text));
        // Takes off the ellipsis. What remains must be the start of the full text and longer than
        // 20 characters, so a cut comes at the end of the number and leaves its leading digits
        // readable.
        const QString shown = label.Text.chopped(1);
        QVERIFY2(shown.size() > 20 && whole.startsWith(shown), qPrintable(label.Text));
    }
    QVERIFY(cut > 0);

    // No label ink inside the title's rectangle.
    QCOMPARE(CountColour(chart->grab().toImage(), title, kBlack), 0);
}

// Each change of a setting, the size, the points or the ranges, made after the chart was drawn,
// shows the same picture as a fresh chart that was only given the end state.
void TChartTest::changesShowAsOnAFreshChart_data() {
    QTest::addColumn<ChartChange>("change");
    QTest::addColumn<ChartChange>("endState");
    // For most rows the change is its own end state: the same call is made on a drawn chart and on
    // a fresh one, and both must end with the same picture.
    const auto addRow = [](const char* name, const ChartChange& change) {
        QTest::newRow(name) << change << change;
    };
    addRow("title", [](TChart& chart) {
        TChartTitle title = chart.Title();
        title.Alignment = TAlignment::taCenter;
        title.Font.setPointSize(14);
        chart.SetTitle(title);
    });
    addRow("legend", [](TChart& chart) { chart.SetLegend({5}); });
    addRow("back wall", [](TChart& chart) {
        chart.SetBackWall({{Qt::cyan, TBrushStyle::bsSolid}});
    });
    addRow("inner bevel", [](TChart& chart) { chart.SetBevelInner(TBevelCut::bvRaised); });
    addRow("decimal separator", [](TChart& chart) { chart.SetDecimalSeparator(U'\u066B'); });
    addRow("size", [](TChart& chart) { chart.resize(500, 300); });
    addRow("points widen the range", [](TChart& chart) { ShowTrace(chart, 3, Filled(-12345.5)); });
    addRow("points cleared", [](TChart& chart) {
        for (int n = 0; n < chart.SeriesCount(); ++n) {
            chart.Series(n).Clear();
        }
    });
    addRow("zoomed", [](TChart& chart) { chart.ShowRanges({10.0, 60.0}, {0.0, 0.35}); });
    // Here the two differ. The undone zoom must leave no trace, and the automatic range has to
    // include the points at -2 that arrived while the chart was zoomed.
    QTest::newRow("zoom undone after new points") << ChartChange([](TChart& chart) {
        chart.ShowRanges({10.0, 60.0}, {0.0, 0.35});
        // Asks for the layout while zoomed, so that anything the chart keeps from it would have to
        // be renewed by the two later steps.
        chart.PlotRect();
        ShowTrace(chart, 3, Filled(-2.0));
        chart.UndoZoom();
    }) << ChartChange([](TChart& chart) { ShowTrace(chart, 3, Filled(-2.0)); });
}

void TChartTest::changesShowAsOnAFreshChart() {
    QFETCH(ChartChange, change);
    QFETCH(ChartChange, endState);

    // The labels carry decimals.
    auto prepare = [](TChart& chart) {
        TraceBuffer values = Filled(0.0);
        // The peak of 0.5 at place 40 lies within the X range of 10 to 60 that the zoom rows show.
        values[40] = 0.5;
        ShowTrace(chart, 2, values);
    };
    const auto changed = MakeChart();
    prepare(*changed);
    QVERIFY(ShowAndSettle(*changed));
    const QImage before = changed->grab().toImage();
    {
        // Installed before the change so that a paint during the change counts as well. The block
        // ends the count before the next grab, which paints on its own account.
        const PaintCounter paints(*changed);
        change(*changed);
        // Runs the event loop until a paint arrives or Qt's time limit passes. Without this check
        // a missing repaint would go unnoticed, because grab() draws the current state anyway.
        QTRY_VERIFY(paints.Count() > 0);
    }
    const QImage after = changed->grab().toImage();

    const auto fresh = MakeChart();
    prepare(*fresh);
    endState(*fresh);
    // Guards the next comparison: a change that had no effect on either chart would also give
    // equal pictures.
    QVERIFY(after != before);
    QVERIFY(after == fresh->grab().toImage());
    QCOMPARE(changed->PlotRect(), fresh->PlotRect());
}

void TChartTest::seriesOperationsOnlyScheduleARepaint() {
    const auto chart = MakeChart();
    QVERIFY(ShowAndSettle(*chart));
    PaintCounter paints(*chart);

    ShowTrace(*chart, 1, Filled(3.0));
    chart->Series(2).Clear();
    // No event loop has run since the two calls, so a paint counted here would mean that a series
    // operation draws directly. The paint must come only once events are processed, as the next
    // line waits for.
    QCOMPARE(paints.Count(), 0);
    QTRY_VERIFY(paints.Count() > 0);
}

void TChartTest::defaultRunImage() {
    const auto chart = MakeChart();
    const SimulationState state = DefaultRun(*chart);
    const QImage image = chart->grab().toImage();
    QCOMPARE(image.size(), QSize(769, 465));
    const QRect plot = chart->PlotRect();
    const QRect inside = plot.adjusted(1, 1, -1, -1);

    // Each curve shows in the plot in its own colour.
    for (const QColor& colour : {kRed, kBlue, kGreen, kYellow}) {
        QVERIFY2(CountColour(image, inside, colour) > 100, qPrintable(colour.name()));
    }

    // The output is drawn last: its points stay yellow, also where the thick blue regulator
    // signal passes through them.
    int overlaps = 0;
    for (int j = 0; j < kTraceCapacity; ++j) {
        // The place number is the X value, so point j is looked up at j on the bottom axis.
        const QPoint output = PixelAt(*chart, j, state.OutputTrace[j]);
        if (!inside.contains(output)) {
            continue;
        }
        QCOMPARE(image.pixelColor(output), kYellow);
        const QPoint pid = PixelAt(*chart, j, state.PidTrace[j]);
        // The regulator line is three pixels thick and covers one row on either side of its
        // centre. With its centre at row 120 and the output at row 121 the two overlap, and the
        // pixel must still be yellow.
        overlaps += std::abs(pid.y() - output.y()) <= 1 ? 1 : 0;
    }
    // Without at least one overlap the loop would say nothing about the drawing order.
    QVERIFY(overlaps > 0);

    // The back wall is clear: no white inside the plot, the window colour shows through.
    const QColor window = chart->palette().window().color();
    QCOMPARE(CountColour(image, inside, kWhite), 0);
    QVERIFY(CountColour(image, inside, window) > inside.width() * inside.height() / 2);

    // Dotted gray grid lines at the left labels, behind the curves.
    for (const TAxisLabel& label : chart->LeftAxisLabels()) {
        // The row is worked out from the label's value, which ties the grid line to the axis scale
        // and not to where the text stands.
        const int y = static_cast<int>(std::lround(LeftMap(*chart).ToPixel(label.Value)));
        // The first run's series 0 is a flat line at 0 and covers that grid line.
        if (y <= plot.top() || y >= plot.bottom() || label.Value == 0.0) {
            continue;
        }
        const int gray = CountColour(image, QRect(inside.left(), y, inside.width(), 1), kGray);
        // The bounds tell a dotted line from a missing one and from a solid one: across 700
        // pixels, more than 140 and fewer than 525 must be gray. The room between them allows for
        // curves that cross the line.
        QVERIFY2(gray > inside.width() / 5 && gray < inside.width() * 3 / 4,
                 qPrintable(label.Text));
    }

    // The plot frame: a black rectangle, one pixel wide, under the curves that run along it;
    // outside it the window colour.
    for (const QRect& edge : {QRect(plot.left(), plot.top(), plot.width(), 1),
                              QRect(plot.left(), plot.bottom(), plot.width(), 1),
                              QRect(plot.left(), plot.top(), 1, plot.height()),
                              QRect(plot.right(), plot.top(), 1, plot.height())}) {
        // Each edge is one pixel thick, so the longer side is its number of pixels.
        const int length = std::max(edge.width(), edge.height());
        const int black = CountColour(image, edge, kBlack);
        int covered = 0;
        for (const QColor& colour : {kRed, kBlue, kGreen, kYellow}) {
            covered += CountColour(image, edge, colour);
        }
        QVERIFY(black > length / 2);
        // Black and curve pixels together must make up the whole edge; a gap in the frame or a
        // grid line drawn over it would break the sum.
        QCOMPARE(black + covered, length);
    }
    QCOMPARE(image.pixelColor(plot.right() + 1, plot.center().y()), window);
    QCOMPARE(image.pixelColor(plot.center().x(), plot.top() - 1), window);

    // Raised outer bevel, lowered inner bevel, then the window colour.
    const QRgb light = chart->palette().color(QPalette::Light).rgb();
    const QRgb dark = chart->palette().color(QPalette::Dark).rgb();
    const QRgb windowRgb = window.rgb();
    const int w = image.width();
    const int h = image.height();
    // The samples lie at the middle of each side, away from the corners where two bevel edges
    // meet. Ring 0 is light at the top and left and dark opposite, ring 1 is the reverse, and ring
    // 2 already has the window colour.
    QCOMPARE(image.pixel(w / 2, 0), light);
    QCOMPARE(image.pixel(0, h / 2), light);
    QCOMPARE(image.pixel(w / 2, h - 1), dark);
    QCOMPARE(image.pixel(w - 1, h / 2), dark);
    QCOMPARE(image.pixel(w / 2, 1), dark);
    QCOMPARE(image.pixel(1, h / 2), dark);
    QCOMPARE(image.pixel(w / 2, h - 2), light);
    QCOMPARE(image.pixel(w - 2, h / 2), light);
    QCOMPARE(image.pixel(w / 2, 2), windowRgb);
    QCOMPARE(image.pixel(2, h / 2), windowRgb);

    // The title: blue text above the plot, starting at its left.
    const QRect titleBand(0, 0, w, plot.top());
    // Start values for an empty search: if no blue text is found, left stays at the picture's
    // width and fails the checks below.
    int left = w;
    int right = 0;
    for (int y = titleBand.top(); y <= titleBand.bottom(); ++y) {
        for (int x = 0; x < w; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Takes in darker and lighter blues, because the edges of letters may be blended with
            // the background.
            if (c.blue() > 150 && c.red() < 100 && c.green() < 100) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    QVERIFY(left < plot.left());
    QVERIFY(left < 40);
    QVERIFY(right > left + 100 && right < w / 2);
}

void TChartTest::legendShowsTheLineSamplesInOrder() {
    const auto chart = MakeChart();
    const QImage image = chart->grab().toImage();
    const QRect legend = chart->LegendRect();
    const QRect plot = chart->PlotRect();
    QVERIFY(legend.top() > plot.bottom());
    QVERIFY(std::abs(legend.center().x() - plot.center().x()) < 40);

    // White box, black frame, a two-pixel black shadow to the right and below.
    QCOMPARE(image.pixelColor(legend.left() + 1, legend.top() + 1), kWhite);
    QCOMPARE(image.pixelColor(legend.topLeft()), kBlack);
    QCOMPARE(image.pixelColor(legend.bottomRight()), kBlack);
    for (int offset : {1, 2}) {
        QCOMPARE(image.pixelColor(legend.right() + offset, legend.center().y()), kBlack);
        QCOMPARE(image.pixelColor(legend.center().x(), legend.bottom() + offset), kBlack);
    }
    // The third pixel beyond the box is background again, which fixes the shadow's width at two.
    QCOMPARE(image.pixelColor(legend.right() + 3, legend.center().y()),
             chart->palette().window().color());
    // Just below the box at its left end there is no shadow, so the shadow is the box shifted to
    // the right and not a thicker lower border.
    QCOMPARE(image.pixelColor(legend.left() + 1, legend.bottom() + 1),
             chart->palette().window().color());

    // One line sample per series, left to right in series order, as thick as the series' pen.
    const QList<QColor> colours{kRed, kBlue, kGreen, kYellow};
    const QList<int> widths{1, 3, 1, 2};
    int previousLeft = legend.left();
    for (int i = 0; i < colours.size(); ++i) {
        // Starts at the right end so that min() can find the leftmost pixel of the colour.
        int sampleLeft = legend.right();
        int rows = 0;
        for (int y = legend.top(); y <= legend.bottom(); ++y) {
            bool inRow = false;
            for (int x = legend.left(); x <= legend.right(); ++x) {
                if (image.pixelColor(x, y) == colours[i]) {
                    sampleLeft = std::min(sampleLeft, x);
                    inRow = true;
                }
            }
            // A row counts once however many pixels it has, so the number of rows is the thickness
            // of a horizontal sample: three for the blue series.
            rows += inRow ? 1 : 0;
        }
        QVERIFY2(sampleLeft > previousLeft, qPrintable(colours[i].name()));
        QCOMPARE(rows, widths[i]);
        previousLeft = sampleLeft;
    }
}

void TChartTest::zoomDragZoomsAndStopsAutomaticScaling() {
    const auto chart = MakeChart();
    DefaultRun(*chart);
    const QRect plot = chart->PlotRect();
    const QPoint from = plot.topLeft() + QPoint(100, 50);
    const QPoint to = from + QPoint(200, 120);
    // Both maps are taken before the drag, because afterwards the chart reports the zoomed ranges
    // and the pixels would stand for other values.
    const ScaleMap bottom = BottomMap(*chart);
    const ScaleMap left = LeftMap(*chart);

    Drag(*chart, Qt::LeftButton, from, to);

    QVERIFY(!chart->AutomaticScaling());
    const AxisRange x = chart->BottomAxisRange();
    const AxisRange y = chart->LeftAxisRange();
    QVERIFY(Near(x.Minimum, static_cast<double>(bottom.ToValue(from.x())), 1e-9));
    QVERIFY(Near(x.Maximum, static_cast<double>(bottom.ToValue(to.x())), 1e-9));
    // The minimum comes from the lower end of the drag, since larger pixel rows stand for smaller
    // values.
    QVERIFY(Near(y.Minimum, static_cast<double>(left.ToValue(to.y())), 1e-9));
    QVERIFY(Near(y.Maximum, static_cast<double>(left.ToValue(from.y())), 1e-9));

    // New points no longer rescale.
    ShowTrace(*chart, 3, Filled(500.0));
    QVERIFY(chart->BottomAxisRange() == x);
    QVERIFY(chart->LeftAxisRange() == y);
}

// Grown twice, the chart is its half-size layout drawn twice as large, and a drag over the shown
// plot zooms into the values under the pointer.
void TChartTest::aGrownChartIsTheSmallerOneMagnifiedAndZoomsWhereItIsShown() {
    const auto half = MakeChart();
    DefaultRun(*half);
    const auto grown = MakeChart();
    DefaultRun(*grown);
    grown->resize(half->size() * 2);
    grown->SetGrowth(2.0);
    // PlotRect stays in the coordinates of the chart before magnification, although the widget is
    // twice as wide and high.
    QCOMPARE(grown->PlotRect(), half->PlotRect());
    QImage magnified(grown->size(), QImage::Format_RGB32);
    magnified.fill(Qt::white);
    {
        QPainter painter(&magnified);
        // The painter is scaled and not the finished picture, so lines and letters are drawn at
        // the doubled size. An enlarged copy of the pixels would not have to match.
        painter.scale(2.0, 2.0);
        half->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    QCOMPARE(grown->grab().toImage().convertToFormat(QImage::Format_RGB32), magnified);

    const QPoint from = half->PlotRect().topLeft() + QPoint(50, 25);
    const QPoint to = from + QPoint(100, 60);
    const ScaleMap bottom = BottomMap(*half);
    // The mouse positions are given in the widget's own pixels and are therefore doubled, while
    // the expected values come from the half-size chart at the undoubled points.
    Drag(*grown, Qt::LeftButton, from * 2, to * 2);
    QVERIFY(!grown->AutomaticScaling());
    QVERIFY(Near(grown->BottomAxisRange().Minimum, static_cast<double>(bottom.ToValue(from.x())),
                 1e-9));
    QVERIFY(
        Near(grown->BottomAxisRange().Maximum, static_cast<double>(bottom.ToValue(to.x())), 1e-9));
}

void TChartTest::dragUpOrLeftRestoresAutomaticScaling_data() {
    QTest::addColumn<QPoint>("delta");
    QTest::newRow("up left") << QPoint(-150, -100);
    // One negative direction is enough, even when the other goes 40 pixels the other way, and 5
    // pixels suffice, fewer than the 16 that are still too few for a zoom.
    QTest::newRow("left") << QPoint(-5, 40);
    QTest::newRow("up") << QPoint(40, -5);
}

void TChartTest::dragUpOrLeftRestoresAutomaticScaling() {
    QFETCH(QPoint, delta);

    const auto chart = MakeChart();
    DefaultRun(*chart);
    const AxisRange automaticLeft = chart->LeftAxisRange();
    const QPoint centre = chart->PlotRect().center();
    Drag(*chart, Qt::LeftButton, centre - QPoint(100, 100), centre);
    QVERIFY(!chart->AutomaticScaling());
    // Series 0 was flat at 0 after the run already, so these points leave the automatic range as
    // it was recorded, and the comparison below still holds.
    ShowTrace(*chart, 0, Filled(0.0));

    Drag(*chart, Qt::LeftButton, centre, centre + delta);

    QVERIFY(chart->AutomaticScaling());
    QVERIFY(chart->BottomAxisRange() == (AxisRange{0, 99}));
    QVERIFY(chart->LeftAxisRange() == automaticLeft);
    // Shows that the chart follows new points again, not merely that the old ranges came back.
    ShowTrace(*chart, 3, Filled(-40.0));
    QCOMPARE(chart->LeftAxisRange().Minimum, -40.0);
}

void TChartTest::dragsThatDoNothing_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    // Where the drag starts, from the plot's top left corner.
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("delta");
    const QPoint inside(50, 50);
    // A zoom is not taken when the drag covers just 16 pixels in either direction, however far it
    // goes in the other.
    QTest::newRow("16 both") << Qt::LeftButton << inside << QPoint(16, 16);
    QTest::newRow("16 across") << Qt::LeftButton << inside << QPoint(16, 120);
    QTest::newRow("16 down") << Qt::LeftButton << inside << QPoint(200, 16);
    QTest::newRow("click") << Qt::LeftButton << inside << QPoint(0, 0);
    // These two rows start outside the plot, left of it and above it, and then cross into it.
    // Where the button goes down decides, not where the drag ends.
    QTest::newRow("zoom from the labels") << Qt::LeftButton << QPoint(-10, 50) << QPoint(200, 120);
    QTest::newRow("pan from above the plot")
        << Qt::RightButton << QPoint(100, -5) << QPoint(60, 40);
    QTest::newRow("middle button") << Qt::MiddleButton << inside << QPoint(200, 120);
}

void TChartTest::dragsThatDoNothing() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, start);
    QFETCH(QPoint, delta);

    const auto chart = MakeChart();
    DefaultRun(*chart);
    const AxisRange x = chart->BottomAxisRange();
    const AxisRange y = chart->LeftAxisRange();
    const QPoint from = chart->PlotRect().topLeft() + start;

    Drag(*chart, button, from, from + delta);

    QVERIFY(chart->AutomaticScaling());
    QVERIFY(chart->BottomAxisRange() == x);
    QVERIFY(chart->LeftAxisRange() == y);
}

void TChartTest::rightDragPans() {
    const auto chart = MakeChart();
    DefaultRun(*chart);
    const QRect plot = chart->PlotRect();
    const AxisRange x = chart->BottomAxisRange();
    const AxisRange y = chart->LeftAxisRange();
    // Divides by the distance between the first and last pixel, one less than the width, because
    // the range's ends lie exactly on those two pixels.
    const double xPerPixel = (x.Maximum - x.Minimum) / (plot.right() - plot.left());
    const double yPerPixel = (y.Maximum - y.Minimum) / (plot.bottom() - plot.top());
    const QPoint delta(60, 40);

    Drag(*chart, Qt::RightButton, plot.center(), plot.center() + delta);

    // The curves follow the mouse: right shows smaller X, down shows larger Y.
    QVERIFY(!chart->AutomaticScaling());
    const AxisRange panX = chart->BottomAxisRange();
    const AxisRange panY = chart->LeftAxisRange();
    const double tolerance = 0.02 * std::max(xPerPixel, yPerPixel);
    // At 0.15 units per pixel, for example, 60 pixels to the right turn a range of 0 to 99 into -9
    // to 90.
    QVERIFY(Near(panX.Minimum, x.Minimum - delta.x() * xPerPixel, tolerance));
    QVERIFY(Near(panX.Maximum, x.Maximum - delta.x() * xPerPixel, tolerance));
    QVERIFY(Near(panY.Minimum, y.Minimum + delta.y() * yPerPixel, 3 * yPerPixel));
    // Panning shifts the range without stretching it.
    QVERIFY(Near(panY.Maximum - panY.Minimum, y.Maximum - y.Minimum, 1e-9));

    ShowTrace(*chart, 3, Filled(500.0));
    QVERIFY(chart->LeftAxisRange() == panY);
    Drag(*chart, Qt::LeftButton, plot.center(), plot.center() - QPoint(30, 30));
    QVERIFY(chart->AutomaticScaling());
    // The points at 500 came in while the chart was panned and were kept out of the shown range;
    // on return to automatic scaling they count at once.
    QCOMPARE(chart->LeftAxisRange().Maximum, 500.0);
}

void TChartTest::zoomRectangleShowsWhileDragging() {
    const auto chart = MakeChart();
    DefaultRun(*chart);
    const QRect plot = chart->PlotRect();
    const QPoint from = plot.topLeft() + QPoint(120, 60);
    const QPoint to = from + QPoint(300, 150);
    const QImage before = chart->grab().toImage();

    // The drag is sent step by step here instead of through Drag, because the picture has to be
    // taken while the button is still down.
    QTest::mousePress(chart.get(), Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, chart->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(chart.get(), &move);
    const QImage dragging = chart->grab().toImage();
    QTest::mouseRelease(chart.get(), Qt::LeftButton, Qt::NoModifier, to);

    // QRect includes both corners, so the band measures 301 by 151 pixels.
    const QRect band(from, to);
    const QRect topEdge(band.left(), band.top(), band.width(), 1);
    const QRect leftEdge(band.left(), band.top(), 1, band.height());
    // A third of each edge is enough for a broken line: more than 100 of 301 pixels across and
    // more than 50 of 151 down. The picture from before the press may have fewer than 30 along the
    // same top edge.
    QVERIFY(CountColour(dragging, topEdge, kBlack) > band.width() / 3);
    QVERIFY(CountColour(dragging, leftEdge, kBlack) > band.height() / 3);
    QVERIFY(CountColour(before, topEdge, kBlack) < band.width() / 10);
    const QImage after = chart->grab().toImage();
    // After the release the rectangle has to be gone. The plot is zoomed by then, so only the
    // amounts of black are compared and not the pictures.
    QVERIFY(CountColour(after, plot.adjusted(1, 1, -1, -1), kBlack) <
            CountColour(dragging, plot.adjusted(1, 1, -1, -1), kBlack));
}

// Supplies main() with the QApplication that widgets need. The moc file is included after it
// because the class with Q_OBJECT is declared in a source file, and its generated code needs that
// declaration in view.
QTEST_MAIN(TChartTest)
#include "TChartTest.moc"
