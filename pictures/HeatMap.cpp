// SPDX-License-Identifier: MIT
#include "pictures/HeatMap.h"

#include "chart/Ticks.h"
#include "text/Utf8.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <utility>

namespace {

constexpr int kMargin = 8;
constexpr int kGap = 4;
constexpr int kTick = 4;
constexpr int kScaleWidth = 16;
const QColor kStoppedColour(190, 190, 190);
const QColor kInfiniteColour(200, 30, 40);
const QColor kNoValueColour(Qt::white);
// The texts' height at the base picture size; larger pictures get larger texts.
constexpr int kBaseTextPixels = 12;

// Dark blue (low, good) through green to yellow (high).
QColor ScaleColour(double t) {
    static constexpr std::array<std::array<int, 3>, 5> kStops{
        {{68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}}};
    t = (t >= 0.0 ? std::min(t, 1.0) : 0.0) * (kStops.size() - 1);
    const std::size_t low = std::min<std::size_t>(static_cast<std::size_t>(t), kStops.size() - 2);
    const double f = t - static_cast<double>(low);
    std::array<int, 3> rgb{};
    for (std::size_t c = 0; c < 3; ++c) {
        rgb[c] = static_cast<int>(
            std::lround(kStops[low][c] + f * (kStops[low + 1][c] - kStops[low][c])));
    }
    return QColor(rgb[0], rgb[1], rgb[2]);
}

// The finite metrics' range, and which of the other classes occur.
struct ValueClasses {
    double Low = INFINITY;
    double High = -INFINITY;
    bool AnyStopped = false;
    bool AnyInfinite = false;
    bool AnyNoValue = false;

    bool AnyFinite() const { return Low <= High; }
};

// The classes of the cells; the ringed value counts towards the finite range too, so the
// colour scale covers every value the picture draws or names.
ValueClasses ClassesOf(const std::vector<double>& values, double named) {
    ValueClasses classes;
    const auto add = [&](double v) {
        if (std::isfinite(v)) {
            classes.Low = std::min(classes.Low, v);
            classes.High = std::max(classes.High, v);
        } else if (std::isnan(v)) {
            classes.AnyStopped = true;
        } else if (v > 0) {
            classes.AnyInfinite = true;
        } else {
            classes.AnyNoValue = true;
        }
    };
    for (const double v : values) {
        add(v);
    }
    if (std::isfinite(named)) {
        add(named);
    }
    return classes;
}

// Where the finite values lie on the colour scale, from 0 at its first tick to 1 at its last.
struct ColourScale {
    std::vector<double> Ticks;
    bool Log = false;

    double Position(double v) const {
        const auto place = [&](double x) {
            return Log ? std::log10(static_cast<long double>(x)) : static_cast<long double>(x);
        };
        const long double low = place(Ticks.front()), high = place(Ticks.back());
        return high > low ? static_cast<double>((place(v) - low) / (high - low)) : 0.0;
    }
};

ColourScale ScaleOf(const ValueClasses& classes, bool log) {
    if (!classes.AnyFinite()) {
        return {};
    }
    return {ScaleTicks(classes.Low, classes.High, log), log};
}

QColor CellColour(double v, const ColourScale& scale) {
    if (std::isnan(v)) {
        return kStoppedColour;
    }
    if (!std::isfinite(v)) {
        return v > 0 ? kInfiniteColour : kNoValueColour;
    }
    return ScaleColour(scale.Position(v));
}

int WidestText(const QFontMetrics& metrics, const std::vector<QString>& texts) {
    int width = 0;
    for (const QString& text : texts) {
        width = std::max(width, metrics.horizontalAdvance(text));
    }
    return width;
}

std::vector<QString> LabelTexts(const std::vector<double>& values, char32_t separator) {
    std::vector<QString> texts;
    texts.reserve(values.size());
    for (const double v : values) {
        texts.push_back(LabelNumber(v, separator));
    }
    return texts;
}

// Where a value of a swept field lies along its axis: cells are cellPixels wide, each centred
// on its grid value.
double AxisPixel(double value, const HeatMapAxis& axis, double cellPixels) {
    return (GridStep(value, axis.Values) + 0.5) * cellPixels;
}

// The labelled values of a swept field's axis, its ends and the round values between them.
std::vector<double> AxisTicks(const HeatMapAxis& axis, double cellPixels,
                              const std::function<int(double)>& labelSize) {
    if (axis.Values.empty()) {
        return {};
    }
    return GridAxisTicks(axis.Values.front(), axis.Values.back(), axis.Values.size(), cellPixels,
                         2 * kGap, labelSize);
}

// Where the parts of the picture go, with the texts measured for them.
struct MapLayout {
    QSize Size;
    QFontMetrics Metrics;
    ColourScale Colours;
    int Line;
    std::vector<QString> ScaleTexts;
    int ScaleTextWidth;
    std::vector<double> UpTicks;
    int UpTextWidth;
    std::vector<double> AcrossTicks;
    QRect Plot;
    // Empty where no cell has a finite value, so that nothing could be read off a scale.
    QRect Scale;
    double CellWidth;
    double CellHeight;
};

// The plot takes what is left by the titles above, the axis names and labels left and below,
// and the colour scale with its labels and title on the right.
MapLayout Measure(const HeatMap& map, const ValueClasses& classes, const QFont& font, QSize size) {
    const QFontMetrics metrics(font);
    ColourScale colours = ScaleOf(classes, map.LogScale);
    std::vector<QString> scaleTexts = LabelTexts(colours.Ticks, map.Separator);
    const int line = metrics.height();
    const int scaleTextWidth = WidestText(metrics, scaleTexts);
    const int top = kMargin + 2 * line + kGap;
    const int bottom = size.height() - (kMargin + line + kGap + line + kTick + kGap);
    const double cellHeight =
        static_cast<double>(std::max(top, bottom) - top + 1) / map.Up.Values.size();
    std::vector<double> upTicks = AxisTicks(map.Up, cellHeight, [line](double) { return line; });
    const int upTextWidth = WidestText(metrics, LabelTexts(upTicks, map.Separator));
    const int left = kMargin + line + kGap + upTextWidth + kTick + kGap;
    const int scaleRoom = colours.Ticks.empty() ? 0
                                                : 2 * kGap + kScaleWidth + kTick + kGap +
                                                      scaleTextWidth + kGap + line;
    const int right = size.width() - kMargin - scaleRoom;
    const QRect plot(QPoint(left, top), QPoint(std::max(left, right), std::max(top, bottom)));
    const double cellWidth = static_cast<double>(plot.width()) / map.Across.Values.size();
    std::vector<double> acrossTicks = AxisTicks(map.Across, cellWidth, [&](double value) {
        return metrics.horizontalAdvance(LabelNumber(value, map.Separator));
    });
    const QRect scale = colours.Ticks.empty() ? QRect()
                                              : QRect(plot.right() + 2 * kGap, plot.top(),
                                                      kScaleWidth, plot.height());
    return {size,
            metrics,
            std::move(colours),
            line,
            std::move(scaleTexts),
            scaleTextWidth,
            std::move(upTicks),
            upTextWidth,
            std::move(acrossTicks),
            plot,
            scale,
            cellWidth,
            cellHeight};
}

// Whether the map has anything to name as its best: a cell with a finite or an infinite metric.
bool AnyValue(const ValueClasses& classes) {
    return classes.AnyFinite() || classes.AnyInfinite;
}

// The line under the title: the best point, and what the colours outside the scale mean.
QString BestLine(const HeatMap& map, const ValueClasses& classes) {
    if (!AnyValue(classes) && !classes.AnyNoValue) {
        return QCoreApplication::translate("HeatMap", "все прогоны остановлены");
    }
    const auto sep = map.Separator;
    QString line =
        AnyValue(classes)
            ? QCoreApplication::translate("HeatMap", "лучшее: %1 %2, %3 %4, %5 %6")
                  .arg(map.Across.Name, LabelNumber(map.BestAcross, sep), map.Up.Name,
                       LabelNumber(map.BestUp, sep), map.Metric, LabelNumber(map.Best, sep))
            : QCoreApplication::translate("HeatMap", "ни в одной клетке нет значения");
    if (classes.AnyInfinite) {
        line += QCoreApplication::translate("HeatMap", "; красный: %1 бесконечен").arg(map.Metric);
    }
    if (classes.AnyNoValue) {
        line += QCoreApplication::translate("HeatMap", "; белый: %1 нет (NA)").arg(map.Metric);
    }
    if (classes.AnyStopped) {
        line += QCoreApplication::translate("HeatMap", "; серый: прогон остановлен");
    }
    return line;
}

void DrawTitles(QPainter& painter, const HeatMap& map, const ValueClasses& classes,
                const MapLayout& layout) {
    const QString title = QCoreApplication::translate("HeatMap", "%1 последнего прогона по %2 и %3")
                              .arg(map.Metric, map.Across.Name, map.Up.Name);
    const int width = layout.Size.width() - 2 * kMargin;
    painter.setPen(Qt::black);
    painter.drawText(QRect(kMargin, kMargin, width, layout.Line), Qt::AlignLeft | Qt::AlignVCenter,
                     layout.Metrics.elidedText(title, Qt::ElideRight, width));
    painter.drawText(QRect(kMargin, kMargin + layout.Line, width, layout.Line),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     layout.Metrics.elidedText(BestLine(map, classes), Qt::ElideRight, width));
}

// The pixels [first, last) of cell `index` of `count` cells over `pixels` pixels; empty where
// a cell is narrower than a pixel and the pixel shows its neighbour.
std::pair<int, int> CellSpan(std::size_t index, std::size_t count, int pixels) {
    const auto width = static_cast<std::size_t>(pixels);
    return {static_cast<int>(index * width / count), static_cast<int>((index + 1) * width / count)};
}

// Each cell, placed by its grid index, as the pixels of `area` it covers: neither a large grid
// nor a large picture paints more rectangles than the other has pixels.
void PaintCells(QPainter& painter, QRect area, const HeatMap& map, const ColourScale& colours) {
    const std::size_t across = map.Across.Values.size(), up = map.Up.Values.size();
    for (std::size_t a = 0; a < across; ++a) {
        const auto [left, right] = CellSpan(a, across, area.width());
        for (std::size_t u = 0; u < up; ++u) {
            const auto [bottom, top] = CellSpan(u, up, area.height());
            if (left < right && bottom < top) {
                painter.fillRect(QRect(area.left() + left, area.top() + area.height() - top,
                                       right - left, top - bottom),
                                 CellColour(map.Values[a * up + u], colours));
            }
        }
    }
}

// The cells and the plot's frame. A picture of pixels takes the cells directly; an SVG takes
// them as one image of the plot's own pixels, drawn at its size, so that no viewer smooths the
// cells' edges when it scales an image (librsvg ignores the image-rendering hint).
void DrawCells(QPainter& painter, const HeatMap& map, const MapLayout& layout) {
    const QRect& plot = layout.Plot;
    if (painter.paintEngine() != nullptr && painter.paintEngine()->type() == QPaintEngine::SVG) {
        QImage cells(plot.size(), QImage::Format_RGB32);
        {
            QPainter cellPainter(&cells);
            PaintCells(cellPainter, cells.rect(), map, layout.Colours);
        }
        painter.drawImage(plot.topLeft(), cells);
    } else {
        PaintCells(painter, plot, map, layout.Colours);
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
}

// The labels at their values, the field's name below them.
void DrawAcrossAxis(QPainter& painter, const HeatMap& map, const MapLayout& layout) {
    const QRect& plot = layout.Plot;
    for (const double value : layout.AcrossTicks) {
        const int x =
            static_cast<int>(plot.left() + AxisPixel(value, map.Across, layout.CellWidth));
        painter.drawLine(x, plot.bottom() + 1, x, plot.bottom() + kTick);
        const QString text = LabelNumber(value, map.Separator);
        const int width = layout.Metrics.horizontalAdvance(text);
        const int textLeft =
            std::clamp(x - width / 2, kMargin, layout.Size.width() - kMargin - width);
        painter.drawText(QRect(textLeft, plot.bottom() + kTick + kGap, width, layout.Line),
                         Qt::AlignCenter, text);
    }
    painter.drawText(
        QRect(plot.left(), layout.Size.height() - kMargin - layout.Line, plot.width(), layout.Line),
        Qt::AlignCenter, map.Across.Name);
}

// A text turned up, centred on `centre`'s height, with its top at `left`.
void DrawTurnedText(QPainter& painter, int left, int centre, int length, int line,
                    const QString& text) {
    painter.save();
    painter.translate(left, centre);
    painter.rotate(-90);
    painter.drawText(QRect(-length / 2, 0, length, line), Qt::AlignCenter, text);
    painter.restore();
}

// The labels at their values, the field's name turned up the left edge.
void DrawUpAxis(QPainter& painter, const HeatMap& map, const MapLayout& layout) {
    const QRect& plot = layout.Plot;
    const int line = layout.Line;
    for (const double value : layout.UpTicks) {
        const int y =
            static_cast<int>(plot.bottom() + 1 - AxisPixel(value, map.Up, layout.CellHeight));
        painter.drawLine(plot.left() - kTick, y, plot.left() - 1, y);
        painter.drawText(QRect(plot.left() - kTick - kGap - layout.UpTextWidth, y - line / 2,
                               layout.UpTextWidth, line),
                         Qt::AlignRight | Qt::AlignVCenter, LabelNumber(value, map.Separator));
    }
    DrawTurnedText(painter, kMargin, plot.center().y(), plot.height(), line, map.Up.Name);
}

// A ring that shows on every colour, centred on the best point's place in grid steps; none
// where the best point has no value to show.
void DrawBestMark(QPainter& painter, const HeatMap& map, const MapLayout& layout) {
    if (std::isnan(map.Best) || map.Best == -INFINITY) {
        return;
    }
    const QRect& plot = layout.Plot;
    const QPointF mark(plot.left() + (map.BestAcrossStep + 0.5) * layout.CellWidth,
                       plot.bottom() + 1 - (map.BestUpStep + 0.5) * layout.CellHeight);
    const double radius = std::clamp(std::min(layout.CellWidth, layout.CellHeight) / 2, 5.0, 10.0);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawEllipse(mark, radius, radius);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawEllipse(mark, radius, radius);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

// Low at the bottom, as on the left axis; its title, the metric's name and unit, turned up
// beside its labels.
void DrawColourScale(QPainter& painter, const HeatMap& map, const MapLayout& layout) {
    const QRect& scale = layout.Scale;
    if (scale.isEmpty()) {
        return;
    }
    QLinearGradient gradient(scale.bottomLeft(), scale.topLeft());
    for (int stop = 0; stop <= 8; ++stop) {
        gradient.setColorAt(stop / 8.0, ScaleColour(stop / 8.0));
    }
    painter.fillRect(scale, gradient);
    painter.setPen(Qt::black);
    painter.drawRect(scale.adjusted(0, 0, -1, -1));
    const int line = layout.Line;
    for (std::size_t k = 0; k < layout.ScaleTexts.size(); ++k) {
        const double t = layout.Colours.Position(layout.Colours.Ticks[k]);
        const int y = scale.bottom() - static_cast<int>(std::lround(t * (scale.height() - 1)));
        painter.drawLine(scale.right() + 1, y, scale.right() + kTick, y);
        const int textTop =
            std::clamp(y - line / 2, kMargin, layout.Size.height() - kMargin - line);
        painter.drawText(QRect(scale.right() + kTick + kGap, textTop, layout.ScaleTextWidth, line),
                         Qt::AlignLeft | Qt::AlignVCenter, layout.ScaleTexts[k]);
    }
    DrawTurnedText(painter, scale.right() + kTick + kGap + layout.ScaleTextWidth + kGap,
                   scale.center().y(), scale.height(), line,
                   layout.Metrics.elidedText(map.ScaleTitle, Qt::ElideRight, scale.height()));
}

// Stopped runs sort last, runs without the metric before them, infinite metrics before those.
int ValueClassRank(double v) {
    return std::isnan(v) ? 3 : std::isfinite(v) ? 0 : (v > 0 ? 1 : 2);
}

// The texts' pixel size: 12 at the base size, growing with the picture.
int TextPixels(QSize size) {
    return static_cast<int>(std::lround(kBaseTextPixels * PictureGrowth(size)));
}

} // namespace

QString LabelNumber(double value, char32_t separator) {
    if (std::isinf(value)) {
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    }
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    QString text = QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
    text.replace(QLatin1Char('.'), QString::fromUtf8(EncodeUtf8(separator)));
    // The exponent as the program's displays write it: 2,5E-6, 1E300.
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        const int exponent = text.mid(e + 1).toInt();
        text = text.left(e) + QLatin1Char('E') + QString::number(exponent);
    }
    return text;
}

std::size_t BestGridPoint(const std::vector<double>& values) {
    std::size_t best = 0;
    for (std::size_t point = 1; point < values.size(); ++point) {
        const int rank = ValueClassRank(values[point]), bestRank = ValueClassRank(values[best]);
        if (rank < bestRank || (rank == 0 && bestRank == 0 && values[point] < values[best])) {
            best = point;
        }
    }
    return best;
}

void RingGridPoint(HeatMap& map, std::size_t point) {
    const std::size_t up = map.Up.Values.size();
    map.BestAcrossStep = static_cast<double>(point / up);
    map.BestUpStep = static_cast<double>(point % up);
    map.BestAcross = map.Across.Values[point / up];
    map.BestUp = map.Up.Values[point % up];
    map.Best = map.Values[point];
}

void RingPoint(HeatMap& map, double across, double up, double metric) {
    map.BestAcrossStep = GridStep(across, map.Across.Values);
    map.BestUpStep = GridStep(up, map.Up.Values);
    map.BestAcross = across;
    map.BestUp = up;
    map.Best = metric;
}

double GridStep(double value, const std::vector<double>& values) {
    return values.empty() ? 0.0 : GridStep(value, values.front(), values.back(), values.size());
}

namespace {

// The map's texts, at a size that grows with the picture.
QFont MapFont(QSize size) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(TextPixels(size));
    return font;
}

} // namespace

QRect HeatMapPlotRect(const HeatMap& map, QSize size) {
    return Measure(map, ClassesOf(map.Values, map.Best), MapFont(size), size).Plot;
}

std::vector<double> ScaleTicks(double low, double high, bool log) {
    if (!(high > low)) {
        return {low};
    }
    const AxisRange range{low, high};
    // A log scale has no place for values of 0 or less; pid-trace refuses to draw them. A linear
    // one is cut into at most five parts.
    std::vector<double> ticks =
        log && low > 0.0
            ? LogValues(range)
            : LabelValues(range,
                          RoundStep((static_cast<long double>(high) - low) / 5.0L, kRoundSteps),
                          TickEnds::Around, kMaximumTicks);
    // Round values beyond the double range, or rounded past an end, give way to the end itself.
    if (ticks.empty() || ticks.front() > low) {
        ticks.insert(ticks.begin(), low);
    }
    if (ticks.back() < high) {
        ticks.push_back(high);
    }
    return ticks;
}

QByteArray DrawHeatMap(const HeatMap& map, QSize size, PictureFormat format) {
    const ValueClasses classes = ClassesOf(map.Values, map.Best);
    return RenderPicture(size, format, [&](QPainter& painter) {
        painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
        const QFont font = MapFont(size);
        painter.setFont(font);
        const MapLayout layout = Measure(map, classes, font, size);
        DrawTitles(painter, map, classes, layout);
        DrawCells(painter, map, layout);
        DrawAcrossAxis(painter, map, layout);
        DrawUpAxis(painter, map, layout);
        DrawBestMark(painter, map, layout);
        DrawColourScale(painter, map, layout);
    });
}
