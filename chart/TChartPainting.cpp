// SPDX-License-Identifier: MIT
// The chart drawn from its layout: frame, back wall, grid, curves, axes, title, legend and the
// rubber band of a zoom.
#include "chart/TChartLayout.h"

#include "chart/ColumnReduction.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Curves are cut a little outside the plot, so that wide pens still reach its edges; the
// painter's clip trims the rest. Cutting at all keeps far-off points of a deep zoom out of the
// painter's integer coordinates.
constexpr long double kClipMargin = 8.0L;

void DrawBevel(QPainter& painter, const QRect& bounds, TBevelCut cut, const QPalette& palette) {
    if (cut == TBevelCut::bvNone) {
        return;
    }
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    const QColor& topLeft = cut == TBevelCut::bvRaised ? light : dark;
    const QColor& bottomRight = cut == TBevelCut::bvRaised ? dark : light;
    painter.fillRect(QRect(bounds.left(), bounds.top(), bounds.width(), 1), topLeft);
    painter.fillRect(QRect(bounds.left(), bounds.top(), 1, bounds.height()), topLeft);
    painter.fillRect(QRect(bounds.left(), bounds.bottom(), bounds.width(), 1), bottomRight);
    painter.fillRect(QRect(bounds.right(), bounds.top(), 1, bounds.height()), bottomRight);
}

// Curves pass through whole pixels, so a point lies on the same pixel for every pen width.
QPointF DevicePoint(long double x, long double y) {
    return QPointF(std::round(static_cast<double>(x)), std::round(static_cast<double>(y)));
}

using PixelPoints = std::vector<std::pair<long double, long double>>;

void ReduceToColumns(PixelPoints& pixels) {
    const auto columnOf = [&](std::size_t i) -> std::optional<long double> {
        const auto& [x, y] = pixels[i];
        return std::isfinite(x) && std::isfinite(y) ? std::optional(std::floor(x)) : std::nullopt;
    };
    PixelPoints kept;
    for (const std::size_t pick :
         ColumnPicks(pixels.size(), columnOf, [&](std::size_t i) { return pixels[i].second; })) {
        kept.push_back(pixels[pick]);
    }
    pixels.swap(kept);
}

} // namespace

// The window colour inside the two bevels.
void TChart::drawFrame(QPainter& painter) const {
    painter.fillRect(laidOutRect(), palette().window());
    QRect bevel = laidOutRect();
    DrawBevel(painter, bevel, kOuterBevel, palette());
    const int outer = BevelWidth(kOuterBevel);
    bevel.adjust(outer, outer, -outer, -outer);
    DrawBevel(painter, bevel, bevelInner_, palette());
}

void TChart::drawBackWall(QPainter& painter, const Layout& layout) const {
    if (backWall_.Brush.Style == TBrushStyle::bsSolid) {
        painter.fillRect(layout.Plot, backWall_.Brush.Color);
    }
}

namespace {

// The grid as dotted vector lines, every other pixel, for a device that keeps lines (an SVG)
// rather than pixels.
void DrawVectorGrid(QPainter& painter, const QRect& plot, const std::vector<TAxisLabel>& rows,
                    const std::vector<TAxisLabel>& columns) {
    QPen dotted(QColor(128, 128, 128), 1.0, Qt::CustomDashLine, Qt::FlatCap);
    dotted.setDashPattern({1.0, 1.0});
    painter.save();
    painter.setPen(dotted);
    for (const TAxisLabel& label : rows) {
        const double y = label.Pixel + 0.5;
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.left() + plot.width(), y));
    }
    for (const TAxisLabel& label : columns) {
        const double x = label.Pixel + 0.5;
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.top() + plot.height()));
    }
    painter.restore();
}

} // namespace

void TChart::drawGrid(QPainter& painter, const Layout& layout) const {
    if (painter.paintEngine() != nullptr && painter.paintEngine()->type() == QPaintEngine::SVG) {
        DrawVectorGrid(painter, layout.Plot, layout.LeftLabels, layout.BottomLabels);
        return;
    }
    for (const TAxisLabel& label : layout.LeftLabels) {
        painter.drawImage(layout.Plot.left(), label.Pixel, layout.GridRow);
    }
    for (const TAxisLabel& label : layout.BottomLabels) {
        painter.drawImage(label.Pixel, layout.Plot.top(), layout.GridColumn);
    }
}

// Over the grid lines' ends, under the curves.
void TChart::drawPlotFrame(QPainter& painter, const Layout& layout) const {
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(layout.Plot.adjusted(0, 0, -1, -1));
}

// In index order, so the last series lies on top. Each curve is cut to the plot segment by
// segment and drawn as the polylines of its unbroken runs.
void TChart::drawSeries(QPainter& painter, const Layout& layout) const {
    const QRect& plot = layout.Plot;
    painter.save();
    painter.setClipRect(plot);
    const long double clipLeft = plot.left() - kClipMargin;
    const long double clipTop = plot.top() - kClipMargin;
    const long double clipRight = plot.right() + kClipMargin;
    const long double clipBottom = plot.bottom() + kClipMargin;
    PixelPoints pixels;
    QPolygonF run;
    for (const auto& series : series_) {
        pixels.clear();
        for (const QPointF& point : series->Points()) {
            pixels.emplace_back(layout.BottomMap.ToPixel(point.x()),
                                layout.LeftMap.ToPixel(point.y()));
        }
        if (DrawnReduced(pixels.size(), static_cast<std::size_t>(std::max(plot.width(), 1)))) {
            ReduceToColumns(pixels);
        }
        const auto placed = [&](std::size_t i) {
            return std::isfinite(pixels[i].first) && std::isfinite(pixels[i].second);
        };
        painter.setPen(QPen(series->SeriesColor(), series->LineWidth(), Qt::SolidLine, Qt::RoundCap,
                            Qt::BevelJoin));
        auto flush = [&] {
            if (run.size() >= 2) {
                painter.drawPolyline(run);
            }
            run.clear();
        };
        for (std::size_t i = 1; i < pixels.size(); ++i) {
            // A point without a place (an infinite or NaN value) breaks the curve.
            if (!placed(i - 1) || !placed(i)) {
                flush();
                continue;
            }
            const auto clipped = ClipSegment(
                {pixels[i - 1].first, pixels[i - 1].second, pixels[i].first, pixels[i].second},
                clipLeft, clipTop, clipRight, clipBottom);
            if (!clipped) {
                flush();
                continue;
            }
            const QPointF start = DevicePoint(clipped->X1, clipped->Y1);
            if (run.isEmpty() || run.back() != start) {
                flush();
                run.append(start);
            }
            run.append(DevicePoint(clipped->X2, clipped->Y2));
        }
        flush();
    }
    painter.restore();
}

// Ticks and labels.
void TChart::drawAxes(QPainter& painter, const Layout& layout) const {
    const QRect& plot = layout.Plot;
    painter.setPen(QPen(Qt::black, 1));
    painter.setFont(textFont_);
    for (const TAxisLabel& label : layout.LeftLabels) {
        painter.drawLine(plot.left() - kTickLength, label.Pixel, plot.left() - 1, label.Pixel);
        painter.drawStaticText(label.Bounds.topLeft(), texts_.Text(textFont_, label.Text));
    }
    for (const TAxisLabel& label : layout.BottomLabels) {
        painter.drawLine(label.Pixel, plot.bottom() + 1, label.Pixel, plot.bottom() + kTickLength);
        painter.drawStaticText(label.Bounds.topLeft(), texts_.Text(textFont_, label.Text));
    }
}

void TChart::drawTitle(QPainter& painter, const Layout& layout) const {
    if (title_.Text.isEmpty()) {
        return;
    }
    painter.setFont(title_.Font);
    painter.setPen(title_.FontColor);
    painter.drawStaticText(layout.Title.topLeft(), titleTexts_.Text(title_.Font, title_.Text));
}

// A white box with a black frame and a shadow, listing each series' line sample and title.
void TChart::drawLegend(QPainter& painter, const Layout& layout) const {
    if (layout.Legend.isEmpty()) {
        return;
    }
    const int shadow = std::max(legend_.ShadowSize, 0);
    if (shadow > 0) {
        painter.fillRect(layout.Legend.translated(shadow, shadow), Qt::black);
    }
    painter.fillRect(layout.Legend, Qt::white);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(layout.Legend.adjusted(0, 0, -1, -1));
    painter.setFont(textFont_);
    for (std::size_t item = 0; item < layout.LegendSeries.size(); ++item) {
        const TChartSeries& series = *series_[layout.LegendSeries[item]];
        const QRect& symbol = layout.LegendSymbols[item];
        const int y = symbol.center().y();
        painter.setPen(QPen(series.SeriesColor(), series.LineWidth(), Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(symbol.left(), y, symbol.right(), y);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawStaticText(layout.LegendTexts[item].topLeft(),
                               texts_.Text(textFont_, series.Title()));
    }
}

void TChart::drawRubberBand(QPainter& painter) const {
    if (const std::optional<QRect> band = zoomPan_.RubberBand()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(*band);
    }
}
