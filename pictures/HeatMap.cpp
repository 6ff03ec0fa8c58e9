// SPDX-License-Identifier: MIT
#include "pictures/HeatMap.h"

#include "text/Utf8.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace {

constexpr int kMargin = 8;
constexpr int kGap = 4;
constexpr int kTick = 4;
constexpr int kScaleWidth = 16;
constexpr int kScaleLabels = 5;
const QColor kStoppedColour(190, 190, 190);
const QColor kInfiniteColour(200, 30, 40);

// Dark blue (low, good) through green to yellow (high).
QColor ScaleColour(double t) {
    static constexpr std::array<std::array<int, 3>, 5> kStops{
        {{68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}}};
    t = std::clamp(t, 0.0, 1.0) * (kStops.size() - 1);
    const std::size_t low = std::min<std::size_t>(static_cast<std::size_t>(t), kStops.size() - 2);
    const double f = t - static_cast<double>(low);
    std::array<int, 3> rgb{};
    for (std::size_t c = 0; c < 3; ++c) {
        rgb[c] = static_cast<int>(
            std::lround(kStops[low][c] + f * (kStops[low + 1][c] - kStops[low][c])));
    }
    return QColor(rgb[0], rgb[1], rgb[2]);
}

// Every step-th value of an axis gets a label, so that neighbouring labels never touch.
std::size_t LabelStep(double cellSize, int labelSize) {
    const double needed = labelSize + 2.0 * kGap;
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(needed / cellSize)));
}

// The finite metrics' range, and which of the other two classes occur.
struct ValueClasses {
    double Low = INFINITY;
    double High = -INFINITY;
    bool AnyStopped = false;
    bool AnyInfinite = false;

    bool AnyFinite() const { return Low <= High; }
};

ValueClasses ClassesOf(const std::vector<double>& values) {
    ValueClasses classes;
    for (const double v : values) {
        if (std::isfinite(v)) {
            classes.Low = std::min(classes.Low, v);
            classes.High = std::max(classes.High, v);
        } else if (std::isnan(v)) {
            classes.AnyStopped = true;
        } else {
            classes.AnyInfinite = true;
        }
    }
    return classes;
}

QColor CellColour(double v, const ValueClasses& classes) {
    if (std::isnan(v)) {
        return kStoppedColour;
    }
    if (!std::isfinite(v)) {
        return kInfiniteColour;
    }
    return classes.High > classes.Low
               ? ScaleColour((v - classes.Low) / (classes.High - classes.Low))
               : ScaleColour(0.0);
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

// Where the parts of the picture go, with the texts measured for them.
struct MapLayout {
    QSize Size;
    QFontMetrics Metrics;
    int Line;
    std::vector<QString> ScaleTexts;
    int ScaleTextWidth;
    int UpTextWidth;
    int AcrossTextWidth;
    QRect Plot;
    QRect Scale;
    double CellWidth;
    double CellHeight;
};

// The plot takes what is left by the titles above, the axis names and labels left and below,
// and the colour scale with its labels on the right.
MapLayout Measure(const HeatMap& map, const ValueClasses& classes, const QFont& font, QSize size) {
    const QFontMetrics metrics(font);
    std::vector<QString> scaleTexts;
    for (int k = 0; k < kScaleLabels && classes.AnyFinite(); ++k) {
        const long double low = classes.Low;
        const long double value = low + (classes.High - low) * k / (kScaleLabels - 1);
        scaleTexts.push_back(LabelNumber(static_cast<double>(value), map.Separator));
    }
    const int line = metrics.height();
    const int scaleTextWidth = WidestText(metrics, scaleTexts);
    const int upTextWidth = WidestText(metrics, LabelTexts(map.Up.Values, map.Separator));
    const int top = kMargin + 2 * line + kGap;
    const int left = kMargin + line + kGap + upTextWidth + kTick + kGap;
    const int bottom = size.height() - (kMargin + line + kGap + line + kTick + kGap);
    const int right =
        size.width() - (kMargin + scaleTextWidth + kGap + kTick + kScaleWidth + 2 * kGap);
    const QRect plot(QPoint(left, top), QPoint(std::max(left, right), std::max(top, bottom)));
    return {size,
            metrics,
            line,
            std::move(scaleTexts),
            scaleTextWidth,
            upTextWidth,
            WidestText(metrics, LabelTexts(map.Across.Values, map.Separator)),
            plot,
            QRect(plot.right() + 2 * kGap, plot.top(), kScaleWidth, plot.height()),
            static_cast<double>(plot.width()) / map.Across.Values.size(),
            static_cast<double>(plot.height()) / map.Up.Values.size()};
}

// The line under the title: the best point, and what the colours outside the scale mean.
QString BestLine(const HeatMap& map, const ValueClasses& classes) {
    if (!classes.AnyFinite() && !classes.AnyInfinite) {
        return QStringLiteral("every run stopped");
    }
    const auto sep = map.Separator;
    QString line = QStringLiteral("best: ") + map.Across.Name + QStringLiteral(" ") +
                   LabelNumber(map.BestAcross, sep) + QStringLiteral(", ") + map.Up.Name +
                   QStringLiteral(" ") + LabelNumber(map.BestUp, sep) + QStringLiteral(", ") +
                   map.Metric + QStringLiteral(" ") + LabelNumber(map.Best, sep);
    if (classes.AnyInfinite) {
        line += QStringLiteral("; red: ") + map.Metric + QStringLiteral(" infinite");
    }
    if (classes.AnyStopped) {
        line += QStringLiteral("; grey: the run stopped");
    }
    return line;
}

void DrawTitles(QPainter& painter, const HeatMap& map, const ValueClasses& classes,
                const MapLayout& layout) {
    const QString title = map.Metric + QStringLiteral(" of the last run over ") + map.Across.Name +
                          QStringLiteral(" and ") + map.Up.Name;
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

// The cells, each placed by its grid index, painted into one image that has a pixel per cell
// where the cells are larger than the plot's pixels and a pixel per plot pixel where they are
// smaller, then drawn over the plot: neither a large grid nor a large picture makes the image
// larger than the other.
void DrawCells(QPainter& painter, const HeatMap& map, const ValueClasses& classes,
               const MapLayout& layout) {
    const QRect& plot = layout.Plot;
    const std::size_t across = map.Across.Values.size(), up = map.Up.Values.size();
    const QSize size(static_cast<int>(std::min<std::size_t>(plot.width(), across)),
                     static_cast<int>(std::min<std::size_t>(plot.height(), up)));
    QImage cells(size, QImage::Format_RGB32);
    {
        QPainter cellPainter(&cells);
        for (std::size_t a = 0; a < across; ++a) {
            const auto [left, right] = CellSpan(a, across, size.width());
            for (std::size_t u = 0; u < up; ++u) {
                const auto [bottom, top] = CellSpan(u, up, size.height());
                if (left < right && bottom < top) {
                    cellPainter.fillRect(
                        QRect(left, size.height() - top, right - left, top - bottom),
                        CellColour(map.Values[a * up + u], classes));
                }
            }
        }
    }
    painter.drawImage(QRectF(plot), cells);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
}

// Labels at the cell centres, as many as fit, and the field's name below them.
void DrawAcrossAxis(QPainter& painter, const HeatMap& map, const MapLayout& layout) {
    const QRect& plot = layout.Plot;
    const std::size_t step = LabelStep(layout.CellWidth, layout.AcrossTextWidth);
    for (std::size_t a = 0; a < map.Across.Values.size(); a += step) {
        const int x = static_cast<int>(plot.left() + (a + 0.5) * layout.CellWidth);
        painter.drawLine(x, plot.bottom() + 1, x, plot.bottom() + kTick);
        const QString text = LabelNumber(map.Across.Values[a], map.Separator);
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

// Labels at the cell centres, as many as fit, and the field's name turned up the left edge.
void DrawUpAxis(QPainter& painter, const HeatMap& map, const MapLayout& layout) {
    const QRect& plot = layout.Plot;
    const int line = layout.Line;
    const std::size_t step = LabelStep(layout.CellHeight, line);
    for (std::size_t u = 0; u < map.Up.Values.size(); u += step) {
        const int y = static_cast<int>(plot.bottom() + 1 - (u + 0.5) * layout.CellHeight);
        painter.drawLine(plot.left() - kTick, y, plot.left() - 1, y);
        painter.drawText(QRect(plot.left() - kTick - kGap - layout.UpTextWidth, y - line / 2,
                               layout.UpTextWidth, line),
                         Qt::AlignRight | Qt::AlignVCenter,
                         LabelNumber(map.Up.Values[u], map.Separator));
    }
    painter.save();
    painter.translate(kMargin, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRect(-plot.height() / 2, 0, plot.height(), line), Qt::AlignCenter,
                     map.Up.Name);
    painter.restore();
}

// A ring that shows on every colour, centred on the best point's place in grid steps.
void DrawBestMark(QPainter& painter, const HeatMap& map, const MapLayout& layout) {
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

// Low at the bottom, as on the left axis.
void DrawColourScale(QPainter& painter, const MapLayout& layout) {
    const QRect& scale = layout.Scale;
    QLinearGradient gradient(scale.bottomLeft(), scale.topLeft());
    for (int stop = 0; stop <= 8; ++stop) {
        gradient.setColorAt(stop / 8.0, ScaleColour(stop / 8.0));
    }
    painter.fillRect(scale, gradient);
    painter.setPen(Qt::black);
    painter.drawRect(scale.adjusted(0, 0, -1, -1));
    const int line = layout.Line;
    for (std::size_t k = 0; k < layout.ScaleTexts.size(); ++k) {
        const int y =
            scale.bottom() -
            static_cast<int>(std::lround(double(k) * (scale.height() - 1) / (kScaleLabels - 1)));
        painter.drawLine(scale.right() + 1, y, scale.right() + kTick, y);
        const int textTop =
            std::clamp(y - line / 2, kMargin, layout.Size.height() - kMargin - line);
        painter.drawText(QRect(scale.right() + kTick + kGap, textTop, layout.ScaleTextWidth, line),
                         Qt::AlignLeft | Qt::AlignVCenter, layout.ScaleTexts[k]);
    }
}

// Stopped runs sort last, infinite metrics just before them.
int ValueClassRank(double v) {
    return std::isnan(v) ? 2 : std::isfinite(v) ? 0 : 1;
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
    if (values.size() < 2) {
        return 0.0;
    }
    const long double first = values.front(), span = values.back() - first;
    if (span == 0.0L) {
        return 0.0;
    }
    return static_cast<double>((value - first) / span *
                               static_cast<long double>(values.size() - 1));
}

namespace {

QFont MapFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    return font;
}

} // namespace

QRect HeatMapPlotRect(const HeatMap& map, QSize size) {
    return Measure(map, ClassesOf(map.Values), MapFont(), size).Plot;
}

QByteArray DrawHeatMap(const HeatMap& map, QSize size, PictureFormat format) {
    const ValueClasses classes = ClassesOf(map.Values);
    return RenderPicture(size, format, [&](QPainter& painter) {
        painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
        const QFont font = MapFont();
        painter.setFont(font);
        const MapLayout layout = Measure(map, classes, font, size);
        DrawTitles(painter, map, classes, layout);
        DrawCells(painter, map, classes, layout);
        DrawAcrossAxis(painter, map, layout);
        DrawUpAxis(painter, map, layout);
        if (classes.AnyFinite() || classes.AnyInfinite) {
            DrawBestMark(painter, map, layout);
        }
        DrawColourScale(painter, layout);
    });
}
