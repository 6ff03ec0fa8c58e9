// SPDX-License-Identifier: MIT
// Where the chart's parts lie: title, legend, plot, axis labels and grid lines.
#include "chart/TChartLayout.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLabelGap = 2;
constexpr int kLegendSymbolWidth = 20;
constexpr int kLegendPadding = 4;
constexpr int kLegendItemSpacing = 10;
// Percentages of the chart's size left empty around its contents.
constexpr int kHorizontalMarginPercent = 3;
constexpr int kVerticalMarginPercent = 4;
// The left labels may take up to this share of the chart's content width; the digits of values
// near the double limits would otherwise leave no plot at all.
constexpr int kLeftLabelRoomDivisor = 2;
const QChar kEllipsis(u'\u2026');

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
    const QRect laidOut = laidOutRect();
    const int marginX = laidOut.width() * kHorizontalMarginPercent / 100;
    const int marginY = laidOut.height() * kVerticalMarginPercent / 100;
    return laidOut.adjusted(bevels + marginX, bevels + marginY, -bevels - marginX,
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
    for (std::size_t i = 0; i < series_.size(); ++i) {
        if (series_[i]->ShowInLegend()) {
            layout.LegendSeries.push_back(i);
        }
    }
    if (layout.LegendSeries.empty()) {
        return;
    }
    const QFontMetrics metrics(textFont_, this);
    const int shadow = std::max(legend_.ShadowSize, 0);
    const int rowHeight = metrics.height() + 2;
    const int available = free.width() - shadow - 2 * kLegendPadding;
    std::vector<int> itemWidths;
    for (const std::size_t i : layout.LegendSeries) {
        itemWidths.push_back(kLegendSymbolWidth + kLegendPadding +
                             texts_.Width(textFont_, series_[i]->Title()));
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
