// SPDX-License-Identifier: MIT
#include "pictures/HeatMap.h"

#include "text/Utf8.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

constexpr int kMargin = 8;
constexpr int kGap = 4;
constexpr int kTick = 4;
constexpr int kScaleWidth = 16;
constexpr int kScaleLabels = 5;
const QColor kStoppedColour(190, 190, 190);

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

} // namespace

QString LabelNumber(double value, char32_t separator) {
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

namespace {

struct ValueRange {
    double Low = INFINITY;
    double High = -INFINITY;
    bool AnyStopped = false;
    bool AnyValue() const { return Low <= High; }
};

ValueRange RangeOf(const HeatMap& map) {
    ValueRange range;
    for (const double v : map.Values) {
        if (std::isfinite(v)) {
            range.Low = std::min(range.Low, v);
            range.High = std::max(range.High, v);
        } else {
            range.AnyStopped = true;
        }
    }
    return range;
}

QFont MapFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    return font;
}

std::vector<QString> ScaleTexts(const ValueRange& range, char32_t sep) {
    std::vector<QString> texts;
    for (int k = 0; k < kScaleLabels && range.AnyValue(); ++k) {
        texts.push_back(
            LabelNumber(range.Low + (range.High - range.Low) * k / (kScaleLabels - 1), sep));
    }
    return texts;
}

int WidestText(const std::vector<QString>& texts, const QFontMetrics& metrics) {
    int widest = 0;
    for (const QString& t : texts) {
        widest = std::max(widest, metrics.horizontalAdvance(t));
    }
    return widest;
}

int WidestLabel(const std::vector<double>& values, char32_t sep, const QFontMetrics& metrics) {
    int widest = 0;
    for (const double v : values) {
        widest = std::max(widest, metrics.horizontalAdvance(LabelNumber(v, sep)));
    }
    return widest;
}

// Plot area: room for the titles above, the axis names and labels left and below, the colour
// scale and its labels on the right.
QRect PlotRect(QSize size, int line, int upTextWidth, int scaleTextWidth) {
    const int top = kMargin + 2 * line + kGap;
    const int left = kMargin + line + kGap + upTextWidth + kTick + kGap;
    const int bottom = size.height() - (kMargin + line + kGap + line + kTick + kGap);
    const int right =
        size.width() - (kMargin + scaleTextWidth + kGap + kTick + kScaleWidth + 2 * kGap);
    return QRect(QPoint(left, top), QPoint(std::max(left, right), std::max(top, bottom)));
}

} // namespace

QRect HeatMapPlotRect(const HeatMap& map, QSize size) {
    const QFontMetrics metrics(MapFont());
    return PlotRect(size, metrics.height(), WidestLabel(map.Up.Values, map.Separator, metrics),
                    WidestText(ScaleTexts(RangeOf(map), map.Separator), metrics));
}

QByteArray DrawHeatMap(const HeatMap& map, QSize size, PictureFormat format) {
    const std::size_t across = map.Across.Values.size(), up = map.Up.Values.size();
    const ValueRange range = RangeOf(map);
    const double low = range.Low, high = range.High;
    const bool anyStopped = range.AnyStopped;
    const bool anyValue = range.AnyValue();

    return RenderPicture(size, format, [&](QPainter& painter) {
        painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
        const QFont font = MapFont();
        painter.setFont(font);
        const QFontMetrics metrics(font);
        const auto sep = map.Separator;

        const std::vector<QString> scaleTexts = ScaleTexts(range, sep);
        const int scaleTextWidth = WidestText(scaleTexts, metrics);
        const int upTextWidth = WidestLabel(map.Up.Values, sep, metrics);
        const int acrossTextWidth = WidestLabel(map.Across.Values, sep, metrics);
        const int line = metrics.height();

        const QString title = map.Metric + QStringLiteral(" of the last run over ") +
                              map.Across.Name + QStringLiteral(" and ") + map.Up.Name;
        const QString best =
            !anyValue
                ? QStringLiteral("every run stopped")
                : QStringLiteral("best: ") + map.Across.Name + QStringLiteral(" ") +
                      LabelNumber(map.BestAcross, sep) + QStringLiteral(", ") + map.Up.Name +
                      QStringLiteral(" ") + LabelNumber(map.BestUp, sep) + QStringLiteral(", ") +
                      map.Metric + QStringLiteral(" ") + LabelNumber(map.Best, sep) +
                      (anyStopped ? QStringLiteral("; grey: the run stopped") : QString());
        const QRect plot = PlotRect(size, line, upTextWidth, scaleTextWidth);

        painter.setPen(Qt::black);
        painter.drawText(QRect(kMargin, kMargin, size.width() - 2 * kMargin, line),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(title, Qt::ElideRight, size.width() - 2 * kMargin));
        painter.drawText(QRect(kMargin, kMargin + line, size.width() - 2 * kMargin, line),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(best, Qt::ElideRight, size.width() - 2 * kMargin));

        const double cellWidth = static_cast<double>(plot.width()) / across;
        const double cellHeight = static_cast<double>(plot.height()) / up;
        for (std::size_t a = 0; a < across; ++a) {
            for (std::size_t u = 0; u < up; ++u) {
                const double v = map.Values[a * up + u];
                const QColor colour = !std::isfinite(v) ? kStoppedColour
                                      : high > low      ? ScaleColour((v - low) / (high - low))
                                                        : ScaleColour(0.0);
                const QRectF cell(plot.left() + a * cellWidth,
                                  plot.bottom() + 1 - (u + 1) * cellHeight, cellWidth, cellHeight);
                painter.fillRect(cell.adjusted(0, 0, 0.5, 0.5), colour);
            }
        }
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(plot.adjusted(0, 0, -1, -1));

        // Axis labels at the cell centres, as many as fit.
        const std::size_t acrossStep = LabelStep(cellWidth, acrossTextWidth);
        for (std::size_t a = 0; a < across; a += acrossStep) {
            const int x = static_cast<int>(plot.left() + (a + 0.5) * cellWidth);
            painter.drawLine(x, plot.bottom() + 1, x, plot.bottom() + kTick);
            const QString text = LabelNumber(map.Across.Values[a], sep);
            const int width = metrics.horizontalAdvance(text);
            const int textLeft = std::clamp(x - width / 2, kMargin, size.width() - kMargin - width);
            painter.drawText(QRect(textLeft, plot.bottom() + kTick + kGap, width, line),
                             Qt::AlignCenter, text);
        }
        painter.drawText(QRect(plot.left(), size.height() - kMargin - line, plot.width(), line),
                         Qt::AlignCenter, map.Across.Name);
        const std::size_t upStep = LabelStep(cellHeight, line);
        for (std::size_t u = 0; u < up; u += upStep) {
            const int y = static_cast<int>(plot.bottom() + 1 - (u + 0.5) * cellHeight);
            painter.drawLine(plot.left() - kTick, y, plot.left() - 1, y);
            painter.drawText(
                QRect(plot.left() - kTick - kGap - upTextWidth, y - line / 2, upTextWidth, line),
                Qt::AlignRight | Qt::AlignVCenter, LabelNumber(map.Up.Values[u], sep));
        }
        painter.save();
        painter.translate(kMargin, plot.center().y());
        painter.rotate(-90);
        painter.drawText(QRect(-plot.height() / 2, 0, plot.height(), line), Qt::AlignCenter,
                         map.Up.Name);
        painter.restore();

        // The best point: a ring that shows on every colour.
        if (anyValue) {
            const auto position = [](double value, const std::vector<double>& values, double start,
                                     double cell) {
                const double first = values.front(), last = values.back();
                const double index =
                    values.size() > 1 && last != first
                        ? (value - first) / (last - first) * static_cast<double>(values.size() - 1)
                        : 0.0;
                return start + (index + 0.5) * cell;
            };
            const QPointF mark(position(map.BestAcross, map.Across.Values, plot.left(), cellWidth),
                               plot.bottom() + 1 -
                                   position(map.BestUp, map.Up.Values, 0.0, cellHeight));
            const double radius = std::clamp(std::min(cellWidth, cellHeight) / 2, 5.0, 10.0);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(Qt::white, 3));
            painter.drawEllipse(mark, radius, radius);
            painter.setPen(QPen(Qt::black, 1.5));
            painter.drawEllipse(mark, radius, radius);
            painter.setRenderHint(QPainter::Antialiasing, false);
        }

        // The colour scale: low at the bottom, as on the left axis.
        const QRect scale(plot.right() + 2 * kGap, plot.top(), kScaleWidth, plot.height());
        QLinearGradient gradient(scale.bottomLeft(), scale.topLeft());
        for (int stop = 0; stop <= 8; ++stop) {
            gradient.setColorAt(stop / 8.0, ScaleColour(stop / 8.0));
        }
        painter.fillRect(scale, gradient);
        painter.setPen(Qt::black);
        painter.drawRect(scale.adjusted(0, 0, -1, -1));
        for (std::size_t k = 0; k < scaleTexts.size(); ++k) {
            const int y = scale.bottom() -
                          static_cast<int>(
                              std::lround(double(k) * (scale.height() - 1) / (kScaleLabels - 1)));
            painter.drawLine(scale.right() + 1, y, scale.right() + kTick, y);
            const int textTop = std::clamp(y - line / 2, kMargin, size.height() - kMargin - line);
            painter.drawText(QRect(scale.right() + kTick + kGap, textTop, scaleTextWidth, line),
                             Qt::AlignLeft | Qt::AlignVCenter, scaleTexts[k]);
        }
    });
}
