// SPDX-License-Identifier: MIT
#include "ui/chart/TChart.h"

#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Draws line series as a chart with title, legend, labelled axes and dotted grid, and lets the
// mouse zoom and pan it. computeLayout turns the widget's size, texts and axis ranges into
// rectangles and value-to-pixel maps; painting, the mouse code and the public queries each compute
// it afresh, so they agree without shared geometry. The axes follow the extent of the points until
// a zoom or pan stores manual ranges and clears automaticScaling_; UndoZoom sets it again. A drag
// runs from press through move to release, with its state in zooming_, panning_, dragStart_ and
// dragCurrent_.
constexpr int kTickLength = 4;
constexpr int kLabelGap = 2;
constexpr int kLegendSymbolWidth = 20;
constexpr int kLegendPadding = 4;
constexpr int kLegendItemSpacing = 10;
constexpr int kMaximumLabels = 1000;
// Curves are cut a little outside the plot, so that wide pens still reach its edges; the
// painter's clip trims the rest. Cutting at all keeps far-off points of a deep zoom out of the
// painter's integer coordinates.
constexpr long double kClipMargin = 8.0L;
// Percentages of the chart's size left empty around its contents.
constexpr int kHorizontalMarginPercent = 3;
constexpr int kVerticalMarginPercent = 4;

// Pixels a bevel takes on each side. Layout and painting both count with it, so the contents start
// inside the drawn edges.
int BevelWidth(TBevelCut cut) {
    return cut == TBevelCut::bvNone ? 0 : 1;
}

// Four strips one pixel thick. The bottom and right ones come last and so own the two corners they
// share with the top and left ones.
void DrawBevel(QPainter& painter, const QRect& bounds, TBevelCut cut, const QPalette& palette) {
    if (cut == TBevelCut::bvNone) {
        return;
    }
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    // Of the cuts that get here, only bvRaised has its light edge at the top left; any other looks
    // sunken.
    const QColor& topLeft = cut == TBevelCut::bvRaised ? light : dark;
    const QColor& bottomRight = cut == TBevelCut::bvRaised ? dark : light;
    painter.fillRect(QRect(bounds.left(), bounds.top(), bounds.width(), 1), topLeft);
    painter.fillRect(QRect(bounds.left(), bounds.top(), 1, bounds.height()), topLeft);
    painter.fillRect(QRect(bounds.left(), bounds.bottom(), bounds.width(), 1), bottomRight);
    painter.fillRect(QRect(bounds.right(), bounds.top(), 1, bounds.height()), bottomRight);
}

// Label positions lie inside the axis range, so their pixels lie on the plot; the bound only
// guards the conversion.
int PixelOf(long double pixel) {
    return static_cast<int>(std::lround(std::clamp(pixel, -1.0e6L, 1.0e6L)));
}

// A gray grid line, every other pixel set. A pen's dash pattern is stroked pixel by pixel; one
// line drawn once and copied to every grid position costs a fraction of that.
QImage DottedLine(QSize size) {
    // The pixels left transparent let the back wall show between the dots.
    QImage line(size, QImage::Format_ARGB32_Premultiplied);
    line.fill(Qt::transparent);
    const QRgb gray = qRgb(128, 128, 128);
    // Steps of two in both directions serve rows and columns alike: an image of 5 x 1 gets dots at
    // x = 0, 2 and 4, one of 1 x 5 at the same places in y.
    for (int x = 0; x < size.width(); x += 2) {
        for (int y = 0; y < size.height(); y += 2) {
            line.setPixel(x, y, gray);
        }
    }
    return line;
}

// Curves pass through whole pixels, so a point lies on the same pixel for every pen width.
QPointF DevicePoint(long double x, long double y) {
    return QPointF(std::round(static_cast<double>(x)), std::round(static_cast<double>(y)));
}

} // namespace

// All positions are in widget coordinates. LegendSymbols and LegendTexts have one entry per
// series, in the order of series_. Title and Legend stay empty rectangles when there is nothing to
// show there.
struct TChart::Layout {
    QRect Plot;
    QRect Title;
    QRect Legend;
    std::vector<QRect> LegendSymbols;
    std::vector<QRect> LegendTexts;
    ScaleMap BottomMap{{}, 0.0, 0.0};
    ScaleMap LeftMap{{}, 0.0, 0.0};
    std::vector<TAxisLabel> BottomLabels;
    std::vector<TAxisLabel> LeftLabels;
};

TChart::TChart(QWidget* parent) : QWidget(parent) {
    // The paint event covers every pixel, so nothing underneath needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TChart::~TChart() = default;

// The chart takes ownership; the series must not be null, as it is dereferenced here. The
// reference stays good when more series are added, because only the owning pointers move. Later
// series are painted over earlier ones.
TChartSeries& TChart::AddSeries(std::unique_ptr<TChartSeries> series) {
    series_.push_back(std::move(series));
    update();
    return *series_.back();
}

std::optional<DataExtent> TChart::extent() const {
    // Pointers to the series' own lists, so no points are copied; they are used only during this
    // call.
    std::vector<const QVector<QPointF>*> pointLists;
    pointLists.reserve(series_.size());
    for (const auto& series : series_) {
        pointLists.push_back(&series->Points());
    }
    return PointsExtent(pointLists);
}

bool TChart::hasPoints() const {
    return std::any_of(series_.begin(), series_.end(),
                       [](const auto& series) { return series->Count() > 0; });
}

// With automatic scaling the range is worked out from the points at each call, so added points
// widen the axis without further notice. Without an extent it is a default AxisRange.
AxisRange TChart::BottomAxisRange() const {
    if (!automaticScaling_) {
        return manualBottom_;
    }
    const auto points = extent();
    return points ? points->X : AxisRange{};
}

AxisRange TChart::LeftAxisRange() const {
    if (!automaticScaling_) {
        return manualLeft_;
    }
    const auto points = extent();
    return points ? points->Y : AxisRange{};
}

void TChart::UndoZoom() {
    // The manual ranges keep their old values but are not read again until the next zoom or pan
    // has overwritten them.
    automaticScaling_ = true;
    update();
}

// This and the three queries below each compute a whole layout; code that needs several parts
// should take one Layout, as zoomTo does.
QRect TChart::PlotRect() const {
    return computeLayout().Plot;
}

QRect TChart::LegendRect() const {
    return computeLayout().Legend;
}

std::vector<TAxisLabel> TChart::LeftAxisLabels() const {
    return computeLayout().LeftLabels;
}

std::vector<TAxisLabel> TChart::BottomAxisLabels() const {
    return computeLayout().BottomLabels;
}

// The order matters: title and legend take their height first, the rest gives the plot's height,
// which decides the left labels. Their width sets the plot's left edge, and only then is the width
// for the bottom labels known.
TChart::Layout TChart::computeLayout() const {
    Layout layout;
    const QFontMetrics metrics(textFont_, this);
    const int bevels = BevelWidth(BevelOuter) + BevelWidth(BevelInner);
    // Whole pixels, rounded down: a chart 769 wide and 465 high gets margins of 23 and 18.
    const int marginX = width() * kHorizontalMarginPercent / 100;
    const int marginY = height() * kVerticalMarginPercent / 100;
    const QRect area =
        rect().adjusted(bevels + marginX, bevels + marginY, -bevels - marginX, -bevels - marginY);
    int top = area.top();
    int bottom = area.bottom();

    if (!Title.Text.isEmpty()) {
        const QFontMetrics titleMetrics(Title.Font, this);
        const int titleWidth = titleTexts_.Width(Title.Font, Title.Text);
        int x = area.left();
        if (Title.Alignment == TAlignment::taRightJustify) {
            // QRect::right() is the last pixel inside, hence the + 1: in an area from 0 to 99 a
            // title 30 wide starts at 70 and ends at 99.
            x = area.right() + 1 - titleWidth;
        } else if (Title.Alignment == TAlignment::taCenter) {
            x = area.left() + (area.width() - titleWidth) / 2;
        }
        layout.Title = QRect(x, top, titleWidth, titleMetrics.height());
        top = layout.Title.bottom() + 1 + titleMetrics.height() / 2;
    }

    if (!series_.empty()) {
        const int shadow = std::max(Legend.ShadowSize, 0);
        const int rowHeight = metrics.height() + 2;
        const int available = area.width() - shadow - 2 * kLegendPadding;
        std::vector<int> itemWidths;
        for (const auto& series : series_) {
            itemWidths.push_back(kLegendSymbolWidth + kLegendPadding +
                                 texts_.Width(textFont_, series->Title()));
        }
        // Items fill rows from the left; a row takes as many as fit the chart's width.
        std::vector<std::pair<int, int>> places;
        int rows = 1;
        int x = 0;
        int widest = 0;
        for (const int itemWidth : itemWidths) {
            // The test for x > 0 keeps an item wider than the whole row from leaving an empty row
            // before it. With 200 pixels available, items of 90, 90 and 60 give a first row of 90
            // + 10 + 90 = 190; the third would reach 260 and starts row two.
            if (x > 0 && x + kLegendItemSpacing + itemWidth > available) {
                ++rows;
                x = 0;
            }
            if (x > 0) {
                x += kLegendItemSpacing;
            }
            places.emplace_back(x, rows - 1);
            x += itemWidth;
            widest = std::max(widest, x);
        }
        const int boxWidth = widest + 2 * kLegendPadding;
        const int boxHeight = rows * rowHeight + 2 * kLegendPadding;
        // The shadow counts as part of the box, so both together are centred.
        const int boxLeft = area.left() + (area.width() - shadow - boxWidth) / 2;
        const int spacing = metrics.height() / 2;
        int boxTop = 0;
        if (Legend.Alignment == TLegendAlignment::laBottom) {
            // The shadow, not the box, ends on the last free row: with bottom 399, a shadow of 3
            // and a height of 25 the box covers 372 to 396 and its shadow reaches 399.
            boxTop = bottom - shadow - boxHeight + 1;
            bottom = boxTop - 1 - spacing;
        } else {
            // Every alignment other than laBottom puts the legend here, below the title.
            boxTop = top;
            top = boxTop + boxHeight + shadow + spacing;
        }
        layout.Legend = QRect(boxLeft, boxTop, boxWidth, boxHeight);
        for (std::size_t i = 0; i < places.size(); ++i) {
            const int itemLeft = boxLeft + kLegendPadding + places[i].first;
            const int rowTop = boxTop + kLegendPadding + places[i].second * rowHeight;
            layout.LegendSymbols.emplace_back(itemLeft, rowTop, kLegendSymbolWidth, rowHeight);
            layout.LegendTexts.emplace_back(itemLeft + kLegendSymbolWidth + kLegendPadding,
                                            rowTop + (rowHeight - metrics.height()) / 2,
                                            itemWidths[i] - kLegendSymbolWidth - kLegendPadding,
                                            metrics.height());
        }
    }

    // Room for the bottom labels is kept even while there are none, so the plot does not jump
    // when the first points arrive.
    const int plotTop = top;
    // In a very low window the plot shrinks to a single row instead of turning upside down.
    const int plotBottom = std::max(bottom - metrics.height() - kTickLength - kLabelGap, plotTop);
    const bool labelled = hasPoints();
    const QLocale locale = QLocale::system();
    const QString decimalPoint = locale.decimalPoint();
    const QString groupSeparator = locale.groupSeparator();
    // Gives the labels their text and size only; their rectangles stay at the origin until the
    // plot's place is known, and are moved at the end.
    auto makeLabels = [&](const std::vector<double>& values) {
        std::vector<TAxisLabel> labels;
        labels.reserve(values.size());
        for (const double value : values) {
            const QString text = FormatAxisLabel(value, decimalPoint, groupSeparator);
            labels.push_back(
                {value, text, QRect(0, 0, texts_.Width(textFont_, text), metrics.height())});
        }
        return labels;
    };
    auto widest = [](const std::vector<TAxisLabel>& labels) {
        int width = 0;
        for (const TAxisLabel& label : labels) {
            width = std::max(width, label.Bounds.width());
        }
        return width;
    };

    const AxisRange leftRange = LeftAxisRange();
    const AxisRange bottomRange = BottomAxisRange();
    // Without points, room for one digit is kept in place of the labels.
    int leftLabelWidth = texts_.Width(textFont_, QStringLiteral("0"));
    if (labelled) {
        // Stacked labels need their height and half as much again between them.
        const long double increment =
            LabelIncrement(leftRange, plotBottom - plotTop + 1, metrics.height() * 1.5);
        layout.LeftLabels = makeLabels(LabelValues(leftRange, increment, kMaximumLabels));
        // The digits of values near the double limits would leave no plot at all; such labels
        // lose their leading digits at the chart's edge instead.
        leftLabelWidth = std::min(widest(layout.LeftLabels), area.width() / 2);
    }
    const int plotRight = area.right();
    const int plotLeft = area.left() + leftLabelWidth + kTickLength + kLabelGap;
    layout.Plot = QRect(QPoint(plotLeft, plotTop), QPoint(plotRight, plotBottom));
    layout.BottomMap = ScaleMap(bottomRange, layout.Plot.left(), layout.Plot.right());
    // The bottom pixel is passed first, since widget rows count downwards while values are to grow
    // upwards.
    layout.LeftMap = ScaleMap(leftRange, layout.Plot.bottom(), layout.Plot.top());

    if (labelled) {
        // Side by side labels need their width and a font height between them; the widest
        // label is known only once the labels are, so the step is chosen again if it was wider.
        int assumedWidth = widest(makeLabels({bottomRange.Minimum, bottomRange.Maximum}));
        // Each further attempt assumes the wider width just found. After the third the labels are
        // kept even if they came out wider still.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const long double increment =
                LabelIncrement(bottomRange, layout.Plot.width(), assumedWidth + metrics.height());
            layout.BottomLabels = makeLabels(LabelValues(bottomRange, increment, kMaximumLabels));
            const int width = widest(layout.BottomLabels);
            if (width <= assumedWidth) {
                break;
            }
            assumedWidth = width;
        }
    }
    for (TAxisLabel& label : layout.LeftLabels) {
        const int y = PixelOf(layout.LeftMap.ToPixel(label.Value));
        // The right edge is inclusive, hence the - 1: with plotLeft at 50 the ticks cover 46 to
        // 49, the gap 44 and 45, and the text ends at 43.
        label.Bounds.moveTopRight(
            QPoint(plotLeft - kTickLength - kLabelGap - 1, y - metrics.height() / 2));
    }
    for (TAxisLabel& label : layout.BottomLabels) {
        const int x = PixelOf(layout.BottomMap.ToPixel(label.Value));
        // Centred under its tick; the offset skips the tick's pixels and the gap below the plot.
        label.Bounds.moveTopLeft(
            QPoint(x - label.Bounds.width() / 2, plotBottom + 1 + kTickLength + kLabelGap));
    }
    return layout;
}

// Painted from back to front, all from one layout: background and bevels, back wall, grid, frame,
// curves, labels, title, legend, and the zoom rectangle on top.
void TChart::paintEvent(QPaintEvent*) {
    const Layout layout = computeLayout();
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    QRect bevel = rect();
    DrawBevel(painter, bevel, BevelOuter, palette());
    const int outer = BevelWidth(BevelOuter);
    // The inner bevel lies directly inside the outer one, or at the widget's edge when there is no
    // outer one.
    bevel.adjust(outer, outer, -outer, -outer);
    DrawBevel(painter, bevel, BevelInner, palette());

    const QRect& plot = layout.Plot;
    if (BackWall.Brush.Style == TBrushStyle::bsSolid) {
        painter.fillRect(plot, BackWall.Brush.Color);
    }

    if (!layout.LeftLabels.empty()) {
        const QImage row = DottedLine(QSize(plot.width(), 1));
        for (const TAxisLabel& label : layout.LeftLabels) {
            painter.drawImage(plot.left(), PixelOf(layout.LeftMap.ToPixel(label.Value)), row);
        }
    }
    if (!layout.BottomLabels.empty()) {
        const QImage column = DottedLine(QSize(1, plot.height()));
        for (const TAxisLabel& label : layout.BottomLabels) {
            painter.drawImage(PixelOf(layout.BottomMap.ToPixel(label.Value)), plot.top(), column);
        }
    }

    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so without the
    // reduction the frame would fall outside the plot.
    painter.drawRect(plot.adjusted(0, 0, -1, -1));

    painter.save();
    painter.setClipRect(plot);
    const long double clipLeft = plot.left() - kClipMargin;
    const long double clipTop = plot.top() - kClipMargin;
    const long double clipRight = plot.right() + kClipMargin;
    const long double clipBottom = plot.bottom() + kClipMargin;
    // Kept in long double until after clipping, when the coordinates are small enough for the
    // painter. The vector is shared by all series to reuse its memory.
    std::vector<std::pair<long double, long double>> pixels;
    QPolygonF run;
    for (const auto& series : series_) {
        const auto& points = series->Points();
        pixels.clear();
        for (const QPointF& point : points) {
            pixels.emplace_back(layout.BottomMap.ToPixel(point.x()),
                                layout.LeftMap.ToPixel(point.y()));
        }
        painter.setPen(QPen(series->SeriesColor(), series->LineWidth(), Qt::SolidLine, Qt::RoundCap,
                            Qt::BevelJoin));
        // Draws the connected stretch collected so far and starts a new one; a single point makes
        // no line.
        auto flush = [&] {
            if (run.size() >= 2) {
                painter.drawPolyline(run);
            }
            run.clear();
        };
        // A series with fewer than two points has no segment and draws nothing.
        for (std::size_t i = 1; i < pixels.size(); ++i) {
            const auto clipped = ClipSegment(
                {pixels[i - 1].first, pixels[i - 1].second, pixels[i].first, pixels[i].second},
                clipLeft, clipTop, clipRight, clipBottom);
            if (!clipped) {
                flush();
                continue;
            }
            const QPointF start = DevicePoint(clipped->X1, clipped->Y1);
            // A segment that does not begin where the last one ended starts a new polyline. With
            // clipTop at -8, a curve from (10, 10) over (10, -50) to (30, 10) leaves at (10, -8)
            // and returns at (24, -8); joining the two would draw a false line along the edge.
            if (run.isEmpty() || run.back() != start) {
                flush();
                run.append(start);
            }
            run.append(DevicePoint(clipped->X2, clipped->Y2));
        }
        flush();
    }
    // Lifts the clip to the plot; the labels, title and legend lie outside it and would otherwise
    // not appear.
    painter.restore();

    painter.setPen(QPen(Qt::black, 1));
    painter.setFont(textFont_);
    for (const TAxisLabel& label : layout.LeftLabels) {
        // The same conversion as for the grid, so the tick continues its grid line exactly.
        const int y = PixelOf(layout.LeftMap.ToPixel(label.Value));
        painter.drawLine(plot.left() - kTickLength, y, plot.left() - 1, y);
        painter.drawStaticText(label.Bounds.topLeft(), texts_.Text(textFont_, label.Text));
    }
    for (const TAxisLabel& label : layout.BottomLabels) {
        const int x = PixelOf(layout.BottomMap.ToPixel(label.Value));
        painter.drawLine(x, plot.bottom() + 1, x, plot.bottom() + kTickLength);
        painter.drawStaticText(label.Bounds.topLeft(), texts_.Text(textFont_, label.Text));
    }

    if (!Title.Text.isEmpty()) {
        painter.setFont(Title.Font);
        painter.setPen(Title.FontColor);
        painter.drawStaticText(layout.Title.topLeft(), titleTexts_.Text(Title.Font, Title.Text));
    }

    if (!layout.Legend.isEmpty()) {
        const int shadow = std::max(Legend.ShadowSize, 0);
        if (shadow > 0) {
            // The box painted next covers this except for a strip at the right and bottom.
            painter.fillRect(layout.Legend.translated(shadow, shadow), Qt::black);
        }
        painter.fillRect(layout.Legend, Qt::white);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(layout.Legend.adjusted(0, 0, -1, -1));
        painter.setFont(textFont_);
        for (std::size_t i = 0; i < series_.size(); ++i) {
            const QRect& symbol = layout.LegendSymbols[i];
            const int y = symbol.center().y();
            // Flat caps keep a wide pen from reaching past the symbol's ends towards the text.
            painter.setPen(QPen(series_[i]->SeriesColor(), series_[i]->LineWidth(), Qt::SolidLine,
                                Qt::FlatCap));
            painter.drawLine(symbol.left(), y, symbol.right(), y);
            painter.setPen(QPen(Qt::black, 1));
            painter.drawStaticText(layout.LegendTexts[i].topLeft(),
                                   texts_.Text(textFont_, series_[i]->Title()));
        }
    }

    if (zooming_) {
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        // Normalized because the mouse may have been dragged up or to the left of the start.
        painter.drawRect(QRect(dragStart_, dragCurrent_).normalized());
    }
}

void TChart::mousePressEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    // A second button pressed during a drag is passed on, so zooming_ and panning_ are never set
    // together.
    if (zooming_ || panning_ || !PlotRect().contains(position)) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton) {
        zooming_ = true;
        dragStart_ = position;
        dragCurrent_ = position;
    } else if (event->button() == Qt::RightButton) {
        panning_ = true;
        // Panning needs no start point: each move is measured from the previous position.
        dragCurrent_ = position;
    } else {
        QWidget::mousePressEvent(event);
    }
}

void TChart::mouseMoveEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    if (zooming_) {
        dragCurrent_ = position;
        update();
    } else if (panning_) {
        const QPoint delta = position - dragCurrent_;
        // Stored before panning, so the next event adds only its own movement and no distance
        // counts twice.
        dragCurrent_ = position;
        panBy(delta);
    } else {
        QWidget::mouseMoveEvent(event);
    }
}

void TChart::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    // Only the button that began the drag ends it; releasing another one goes to QWidget and the
    // drag continues.
    if (zooming_ && event->button() == Qt::LeftButton) {
        zooming_ = false;
        switch (ClassifyLeftDrag(dragStart_, position)) {
        case LeftDrag::Zoom:
            zoomTo(dragStart_, position);
            break;
        case LeftDrag::UndoZoom:
            UndoZoom();
            break;
        case LeftDrag::None:
            break;
        }
        // Needed even when the ranges did not change, to remove the zoom rectangle.
        update();
    } else if (panning_ && event->button() == Qt::RightButton) {
        panning_ = false;
        // Covers the distance since the last move event; if there is none, panBy returns at once.
        panBy(position - dragCurrent_);
    } else {
        QWidget::mouseReleaseEvent(event);
    }
}

void TChart::zoomTo(QPoint from, QPoint to) {
    if (!hasPoints()) {
        return;
    }
    const Layout layout = computeLayout();
    const auto bottom = ZoomedRange(layout.BottomMap, from.x(), to.x());
    const auto left = ZoomedRange(layout.LeftMap, from.y(), to.y());
    // Both axes zoom or neither does: when one range cannot be had, the view stays as it was.
    if (!bottom || !left) {
        return;
    }
    manualBottom_ = *bottom;
    manualLeft_ = *left;
    automaticScaling_ = false;
    update();
}

void TChart::panBy(QPoint delta) {
    // A right click without movement ends here, so it does not switch automatic scaling off.
    if (delta.isNull() || !hasPoints()) {
        return;
    }
    const Layout layout = computeLayout();
    // The maps hold the ranges now shown, automatic or manual, so the first pan starts from the
    // current view. Unlike in zoomTo, an axis without a panned range keeps its present one while
    // the other still moves.
    manualBottom_ = PannedRange(layout.BottomMap, delta.x()).value_or(layout.BottomMap.Range());
    manualLeft_ = PannedRange(layout.LeftMap, delta.y()).value_or(layout.LeftMap.Range());
    automaticScaling_ = false;
    update();
}
