// SPDX-License-Identifier: MIT
#include "chart/TChart.h"

#include "text/RegionalSeparator.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTickLength = 4;
constexpr int kLabelGap = 2;
constexpr int kLegendSymbolWidth = 20;
constexpr int kLegendPadding = 4;
constexpr int kLegendItemSpacing = 10;
constexpr TBevelCut kOuterBevel = TBevelCut::bvRaised;
// Curves are cut a little outside the plot, so that wide pens still reach its edges; the
// painter's clip trims the rest. Cutting at all keeps far-off points of a deep zoom out of the
// painter's integer coordinates.
constexpr long double kClipMargin = 8.0L;
// Percentages of the chart's size left empty around its contents.
constexpr int kHorizontalMarginPercent = 3;
constexpr int kVerticalMarginPercent = 4;
// The left labels may take up to this share of the chart's content width; the digits of values
// near the double limits would otherwise leave no plot at all.
constexpr int kLeftLabelRoomDivisor = 2;
const QChar kEllipsis(u'\u2026');

int BevelWidth(TBevelCut cut) {
    return cut == TBevelCut::bvNone ? 0 : 1;
}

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

// Label positions lie inside the axis range, so their pixels lie on the plot; the bound only
// guards the conversion.
int PixelOf(long double pixel) {
    return static_cast<int>(std::lround(std::clamp(pixel, -1.0e6L, 1.0e6L)));
}

// A gray grid line, every other pixel set. A pen's dash pattern is stroked pixel by pixel; one
// line drawn once and copied to every grid position costs a fraction of that.
QImage DottedLine(QSize size) {
    QImage line(size, QImage::Format_ARGB32_Premultiplied);
    line.fill(Qt::transparent);
    const QRgb gray = qRgb(128, 128, 128);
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

// Where the items of the legend go: each item's left edge and row, items filling rows from the
// left, a row taking as many as fit the available width.
struct LegendFlow {
    std::vector<std::pair<int, int>> Places;
    int Rows = 1;
    int Widest = 0;
};

LegendFlow FlowLegendItems(const std::vector<int>& itemWidths, int available) {
    LegendFlow flow;
    int x = 0;
    for (const int itemWidth : itemWidths) {
        if (x > 0 && x + kLegendItemSpacing + itemWidth > available) {
            ++flow.Rows;
            x = 0;
        }
        if (x > 0) {
            x += kLegendItemSpacing;
        }
        flow.Places.emplace_back(x, flow.Rows - 1);
        x += itemWidth;
        flow.Widest = std::max(flow.Widest, x);
    }
    return flow;
}

int WidestLabel(const std::vector<TAxisLabel>& labels) {
    int width = 0;
    for (const TAxisLabel& label : labels) {
        width = std::max(width, label.Bounds.width());
    }
    return width;
}

} // namespace

struct TChart::Layout {
    // The widget size the layout was made for.
    QSize Size;
    QRect Plot;
    QRect Title;
    QRect Legend;
    std::vector<QRect> LegendSymbols;
    std::vector<QRect> LegendTexts;
    ScaleMap BottomMap{{}, 0.0, 0.0};
    ScaleMap LeftMap{{}, 0.0, 0.0};
    std::vector<TAxisLabel> BottomLabels;
    std::vector<TAxisLabel> LeftLabels;
    QImage GridRow;
    QImage GridColumn;
};

TChart::TChart(QWidget* parent) : QWidget(parent) {
    // The paint event covers every pixel, so nothing underneath needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    installEventFilter(&zoomPan_);
    SetDecimalSeparator(decimalSeparator_);
}

TChart::~TChart() = default;

void TChart::SetTitle(TChartTitle title) {
    title_ = std::move(title);
    invalidateLayout();
}

void TChart::SetLegend(TChartLegend legend) {
    legend_ = legend;
    invalidateLayout();
}

void TChart::SetBackWall(TChartWall backWall) {
    backWall_ = backWall;
    invalidateLayout();
}

void TChart::SetBevelInner(TBevelCut cut) {
    bevelInner_ = cut;
    invalidateLayout();
}

void TChart::SetDecimalSeparator(char32_t separator) {
    decimalSeparator_ = separator;
    decimalPoint_ = QString::fromUcs4(&separator, 1);
    const char32_t group = RegionalGroupSeparator(separator);
    groupSeparator_ = QString::fromUcs4(&group, 1);
    invalidateLayout();
}

TChartSeries& TChart::AddSeries(QString name, QString title, QColor color, int lineWidth) {
    series_.push_back(std::make_unique<TChartSeries>(std::move(name), std::move(title),
                                                     std::move(color), lineWidth,
                                                     [this] { pointsChanged(); }));
    invalidateLayout();
    return *series_.back();
}

void TChart::invalidateLayout() {
    layout_.reset();
    update();
}

void TChart::pointsChanged() {
    std::vector<const QVector<QPointF>*> pointLists;
    pointLists.reserve(series_.size());
    for (const auto& series : series_) {
        pointLists.push_back(&series->Points());
    }
    const std::optional<DataExtent> previous = std::exchange(extent_, PointsExtent(pointLists));
    // Fixed ranges stay where they are; only the labels come and go with the points.
    const bool axesMoved =
        automaticScaling_ ? previous != extent_ : previous.has_value() != extent_.has_value();
    if (axesMoved) {
        layout_.reset();
    }
    update();
}

void TChart::RubberBandChanged() {
    update();
}

AxisRange TChart::BottomAxisRange() const {
    if (!automaticScaling_) {
        return manualBottom_;
    }
    return extent_ ? extent_->X : AxisRange{};
}

AxisRange TChart::LeftAxisRange() const {
    if (!automaticScaling_) {
        return manualLeft_;
    }
    return extent_ ? extent_->Y : AxisRange{};
}

void TChart::ShowRanges(AxisRange bottom, AxisRange left) {
    manualBottom_ = bottom;
    manualLeft_ = left;
    automaticScaling_ = false;
    invalidateLayout();
}

void TChart::UndoZoom() {
    automaticScaling_ = true;
    invalidateLayout();
}

QRect TChart::PlotRect() const {
    return layout().Plot;
}

QRect TChart::LegendRect() const {
    return layout().Legend;
}

QRect TChart::TitleRect() const {
    return layout().Title;
}

ScaleMap TChart::BottomAxisMap() const {
    return layout().BottomMap;
}

ScaleMap TChart::LeftAxisMap() const {
    return layout().LeftMap;
}

std::vector<TAxisLabel> TChart::LeftAxisLabels() const {
    return layout().LeftLabels;
}

std::vector<TAxisLabel> TChart::BottomAxisLabels() const {
    return layout().BottomLabels;
}

const TChart::Layout& TChart::layout() const {
    if (!layout_ || layout_->Size != size()) {
        layout_ = std::make_unique<Layout>(computeLayout());
    }
    return *layout_;
}

// The title takes the top of the content area, the legend its bottom (or what the title left
// of the top), the axes and their labels the rest.
TChart::Layout TChart::computeLayout() const {
    Layout layout;
    layout.Size = size();
    QRect free = contentArea();
    layoutTitle(layout, free);
    layoutLegend(layout, free);
    layoutAxes(layout, free);
    return layout;
}

QRect TChart::contentArea() const {
    const int bevels = BevelWidth(kOuterBevel) + BevelWidth(bevelInner_);
    const int marginX = width() * kHorizontalMarginPercent / 100;
    const int marginY = height() * kVerticalMarginPercent / 100;
    return rect().adjusted(bevels + marginX, bevels + marginY, -bevels - marginX,
                           -bevels - marginY);
}

void TChart::layoutTitle(Layout& layout, QRect& free) const {
    if (title_.Text.isEmpty()) {
        return;
    }
    const QFontMetrics metrics(title_.Font, this);
    const int titleWidth = titleTexts_.Width(title_.Font, title_.Text);
    const int x = title_.Alignment == TAlignment::taCenter
                      ? free.left() + (free.width() - titleWidth) / 2
                      : free.left();
    layout.Title = QRect(x, free.top(), titleWidth, metrics.height());
    free.setTop(layout.Title.bottom() + 1 + metrics.height() / 2);
}

void TChart::layoutLegend(Layout& layout, QRect& free) const {
    if (series_.empty()) {
        return;
    }
    const QFontMetrics metrics(textFont_, this);
    const int shadow = std::max(legend_.ShadowSize, 0);
    const int rowHeight = metrics.height() + 2;
    const int available = free.width() - shadow - 2 * kLegendPadding;
    std::vector<int> itemWidths;
    for (const auto& series : series_) {
        itemWidths.push_back(kLegendSymbolWidth + kLegendPadding +
                             texts_.Width(textFont_, series->Title()));
    }
    const LegendFlow flow = FlowLegendItems(itemWidths, available);
    const int boxWidth = flow.Widest + 2 * kLegendPadding;
    const int boxHeight = flow.Rows * rowHeight + 2 * kLegendPadding;
    const int boxLeft = free.left() + (free.width() - shadow - boxWidth) / 2;
    const int boxTop = free.bottom() - shadow - boxHeight + 1;
    free.setBottom(boxTop - 1 - metrics.height() / 2);
    layout.Legend = QRect(boxLeft, boxTop, boxWidth, boxHeight);
    for (std::size_t i = 0; i < flow.Places.size(); ++i) {
        const int itemLeft = boxLeft + kLegendPadding + flow.Places[i].first;
        const int rowTop = boxTop + kLegendPadding + flow.Places[i].second * rowHeight;
        layout.LegendSymbols.emplace_back(itemLeft, rowTop, kLegendSymbolWidth, rowHeight);
        layout.LegendTexts.emplace_back(itemLeft + kLegendSymbolWidth + kLegendPadding,
                                        rowTop + (rowHeight - metrics.height()) / 2,
                                        itemWidths[i] - kLegendSymbolWidth - kLegendPadding,
                                        metrics.height());
    }
}

void TChart::layoutAxes(Layout& layout, const QRect& free) const {
    const int labelHeight = QFontMetrics(textFont_, this).height();
    // Room for the bottom labels is kept even while there are none, so the plot does not jump
    // when the first points arrive.
    const int plotTop = free.top();
    const int plotBottom = std::max(free.bottom() - labelHeight - kTickLength - kLabelGap, plotTop);
    int leftLabelWidth = texts_.Width(textFont_, QStringLiteral("0"));
    if (HasPoints()) {
        layout.LeftLabels = makeLabels(
            StackedTicks(LeftAxisRange(), plotBottom - plotTop + 1, labelHeight, kChartSteps));
        fitLabelsInto(layout.LeftLabels, free.width() / kLeftLabelRoomDivisor);
        leftLabelWidth = WidestLabel(layout.LeftLabels);
    }
    const int plotLeft = free.left() + leftLabelWidth + kTickLength + kLabelGap;
    layout.Plot = QRect(QPoint(plotLeft, plotTop), QPoint(free.right(), plotBottom));
    layout.BottomMap = ScaleMap(BottomAxisRange(), layout.Plot.left(), layout.Plot.right());
    layout.LeftMap = ScaleMap(LeftAxisRange(), layout.Plot.bottom(), layout.Plot.top());
    if (HasPoints()) {
        layout.BottomLabels = makeLabels(SideBySideTicks(
            BottomAxisRange(), layout.Plot.width(), labelHeight,
            [this](double value) { return labelWidth(value); }, kChartSteps));
    }
    placeLabels(layout);
    if (!layout.LeftLabels.empty()) {
        layout.GridRow = DottedLine(QSize(layout.Plot.width(), 1));
    }
    if (!layout.BottomLabels.empty()) {
        layout.GridColumn = DottedLine(QSize(1, layout.Plot.height()));
    }
}

// Left labels end just before their ticks, centred on their rows; bottom labels stand under
// theirs, centred on their columns.
void TChart::placeLabels(Layout& layout) const {
    const int labelHeight = QFontMetrics(textFont_, this).height();
    const QRect& plot = layout.Plot;
    for (TAxisLabel& label : layout.LeftLabels) {
        label.Pixel = PixelOf(layout.LeftMap.ToPixel(label.Value));
        label.Bounds.moveTopRight(
            QPoint(plot.left() - kTickLength - kLabelGap - 1, label.Pixel - labelHeight / 2));
    }
    for (TAxisLabel& label : layout.BottomLabels) {
        label.Pixel = PixelOf(layout.BottomMap.ToPixel(label.Value));
        label.Bounds.moveTopLeft(QPoint(label.Pixel - label.Bounds.width() / 2,
                                        plot.bottom() + 1 + kTickLength + kLabelGap));
    }
}

int TChart::labelWidth(double value) const {
    return texts_.Width(textFont_, FormatAxisLabel(value, decimalPoint_, groupSeparator_));
}

// Labels measured, not yet placed.
std::vector<TAxisLabel> TChart::makeLabels(const std::vector<double>& values) const {
    const int height = QFontMetrics(textFont_, this).height();
    std::vector<TAxisLabel> labels;
    labels.reserve(values.size());
    for (const double value : values) {
        const QString text = FormatAxisLabel(value, decimalPoint_, groupSeparator_);
        labels.push_back({value, text, QRect(0, 0, texts_.Width(textFont_, text), height), 0});
    }
    return labels;
}

// A label wider than the room keeps as many leading characters as fit with an ellipsis after
// them, so what shows never misstates the value's leading digits.
void TChart::fitLabelsInto(std::vector<TAxisLabel>& labels, int room) const {
    const QFontMetrics metrics(textFont_, this);
    for (TAxisLabel& label : labels) {
        if (label.Bounds.width() <= room) {
            continue;
        }
        // The longest start of the text that fits with the ellipsis, found by bisection; none
        // when not even the ellipsis alone fits.
        qsizetype low = 0;
        qsizetype high = label.Text.size();
        while (high - low > 1) {
            const qsizetype middle = low + (high - low) / 2;
            const bool fits =
                metrics.horizontalAdvance(label.Text.left(middle) + kEllipsis) <= room;
            (fits ? low : high) = middle;
        }
        label.Text = label.Text.left(low) + kEllipsis;
        label.Bounds.setWidth(texts_.Width(textFont_, label.Text));
    }
}

void TChart::paintEvent(QPaintEvent*) {
    const Layout& layout = this->layout();
    QPainter painter(this);
    drawFrame(painter);
    drawBackWall(painter, layout);
    drawGrid(painter, layout);
    drawPlotFrame(painter, layout);
    drawSeries(painter, layout);
    drawAxes(painter, layout);
    drawTitle(painter, layout);
    drawLegend(painter, layout);
    drawRubberBand(painter);
}

// The window colour inside the two bevels.
void TChart::drawFrame(QPainter& painter) const {
    painter.fillRect(rect(), palette().window());
    QRect bevel = rect();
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
    std::vector<std::pair<long double, long double>> pixels;
    QPolygonF run;
    for (const auto& series : series_) {
        pixels.clear();
        for (const QPointF& point : series->Points()) {
            pixels.emplace_back(layout.BottomMap.ToPixel(point.x()),
                                layout.LeftMap.ToPixel(point.y()));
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
    for (std::size_t i = 0; i < series_.size(); ++i) {
        const QRect& symbol = layout.LegendSymbols[i];
        const int y = symbol.center().y();
        painter.setPen(
            QPen(series_[i]->SeriesColor(), series_[i]->LineWidth(), Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(symbol.left(), y, symbol.right(), y);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawStaticText(layout.LegendTexts[i].topLeft(),
                               texts_.Text(textFont_, series_[i]->Title()));
    }
}

void TChart::drawRubberBand(QPainter& painter) const {
    if (const std::optional<QRect> band = zoomPan_.RubberBand()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(*band);
    }
}
