// SPDX-License-Identifier: MIT
#include "chart/TChart.h"

#include "chart/TChartLayout.h"
#include "text/RegionalSeparator.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

// Holds the chart's settings and series and derives two things from them on demand: the extent of
// the points and the layout. Setters drop the layout and schedule a redraw, while a changed series
// marks the extent stale for the next query or paint to rescan. Ranges, maps, labels and
// rectangles are all answered from this kept state, so queries between paints agree with what is
// drawn next. ShowRanges replaces the automatic ranges with fixed ones until UndoZoom.
TChart::TChart(QWidget* parent) : QWidget(parent) {
    // The paint event covers every pixel, so nothing underneath needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    installEventFilter(&zoomPan_);
    // Passing the default through the setter fills decimalPoint_ and groupSeparator_, which the
    // label texts are built with.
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

void TChart::SetGrowth(double growth) {
    if (growth != growth_) {
        growth_ = growth;
        invalidateLayout();
    }
}

QRect TChart::laidOutRect() const {
    if (growth_ == 1.0) {
        return rect();
    }
    // At growth 2 a widget 801 pixels wide is laid out 401 wide, as 400.5 rounds up. The lower
    // bound of 1 keeps a tiny widget from getting an empty rectangle.
    return QRect(0, 0, std::max(1, static_cast<int>(std::lround(width() / growth_))),
                 std::max(1, static_cast<int>(std::lround(height() / growth_))));
}

QPoint TChart::LayoutPosition(QPointF position) const {
    return (position / growth_).toPoint();
}

TChartSeries& TChart::AddSeries(QString name, QString title, QColor color, int lineWidth) {
    // The vector holds pointers, so the reference returned here stays valid when later calls make
    // the vector grow.
    series_.push_back(
        std::make_unique<TChartSeries>(std::move(name), std::move(title), std::move(color),
                                       lineWidth, [this](bool legend) { seriesChanged(legend); }));
    invalidateLayout();
    return *series_.back();
}

void TChart::invalidateLayout() {
    layout_.reset();
    update();
}

// Series change in bursts (a shown run clears and fills four of them), so the points are scanned
// once, when the next query or paint needs their extent.
void TChart::seriesChanged(bool legend) {
    extentStale_ = true;
    // Changed points alone do not drop the layout here; extent() does so once it knows whether the
    // axes moved.
    if (legend) {
        layout_.reset();
    }
    update();
}

const std::optional<DataExtent>& TChart::extent() const {
    if (!extentStale_) {
        return extent_;
    }
    extentStale_ = false;
    std::vector<const QVector<QPointF>*> pointLists;
    pointLists.reserve(series_.size());
    for (const auto& series : series_) {
        pointLists.push_back(&series->Points());
    }
    const std::optional<DataExtent> previous = std::exchange(extent_, PointsExtent(pointLists));
    // Fixed ranges stay where they are; only the labels come and go with the points.
    const bool axesMoved =
        automaticScaling_ ? previous != extent_ : previous.has_value() != extent_.has_value();
    // With automatic ranges and X running from 0 to 10, a new point at X 5 within the Y extent
    // keeps the layout, while one at X 12 drops it.
    if (axesMoved) {
        layout_.reset();
    }
    return extent_;
}

void TChart::RubberBandChanged() {
    update();
}

AxisRange TChart::BottomAxisRange() const {
    if (!automaticScaling_) {
        return manualBottom_;
    }
    return extent() ? extent()->X : AxisRange{};
}

AxisRange TChart::LeftAxisRange() const {
    if (!automaticScaling_) {
        return manualLeft_;
    }
    return extent() ? extent()->Y : AxisRange{};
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
    // Called for its side effect and needed before the check below: a rescan that moves the axes
    // resets layout_, and checking first would return a layout with outdated ranges.
    extent();
    // Comparing the size here picks up a resize without a handler of its own.
    if (!layout_ || layout_->Size != size()) {
        layout_ = std::make_unique<Layout>(computeLayout());
    }
    return *layout_;
}

void TChart::paintEvent(QPaintEvent*) {
    // The local variable hides the method of the same name, hence the explicit this.
    const Layout& layout = this->layout();
    QPainter painter(this);
    if (growth_ != 1.0) {
        // What the magnified layout leaves of the widget by rounding is a picture's background.
        painter.fillRect(rect(), Qt::white);
        // From here on everything is drawn in laid-out pixels; the fill above needs the widget's
        // own and so comes first.
        painter.scale(growth_, growth_);
    }
    // Later parts paint over earlier ones: the curves lie above the grid, and the rubber band
    // above everything else.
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
