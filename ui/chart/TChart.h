// SPDX-License-Identifier: MIT
#pragma once

#include "ui/chart/ChartScale.h"
#include "ui/chart/ChartTextCache.h"
#include "ui/chart/TChartSeries.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TLegendAlignment { laTop, laBottom };
enum class TBevelCut { bvNone, bvLowered, bvRaised };
enum class TBrushStyle { bsSolid, bsClear };

struct TChartTitle {
    QString Text;
    TAlignment Alignment = TAlignment::taCenter;
    QFont Font{"Arial", 8};
    QColor FontColor{Qt::blue};
};

struct TChartLegend {
    TLegendAlignment Alignment = TLegendAlignment::laBottom;
    int ShadowSize = 3;
};

struct TChartBrush {
    QColor Color{Qt::white};
    TBrushStyle Style = TBrushStyle::bsSolid;
};

struct TChartWall {
    TChartBrush Brush;
};

struct TAxisLabel {
    double Value;
    QString Text;
    QRect Bounds;
};

// A flat two-dimensional line chart: series looked up by position, automatic left and bottom
// axes, grid, title, legend, bevels, and zoom and pan with the mouse.
//
// Changing a series only marks the chart for a redraw; everything is drawn by the paint event,
// which Qt double-buffers. The settings below are read at every paint; they are meant to be set
// up once, before the chart is shown. Axis labels use the decimal point and group separator of
// QLocale::system(), read at every paint.
class TChart : public QWidget {
    Q_OBJECT
public:
    explicit TChart(QWidget* parent = nullptr);
    ~TChart() override;

    TChartTitle Title;
    TChartLegend Legend;
    TChartWall BackWall;
    TBevelCut BevelOuter = TBevelCut::bvRaised;
    TBevelCut BevelInner = TBevelCut::bvNone;

    TChartSeries& AddSeries(std::unique_ptr<TChartSeries> series);
    int SeriesCount() const { return static_cast<int>(series_.size()); }
    TChartSeries& Series(int index) { return *series_.at(index); }
    const TChartSeries& Series(int index) const { return *series_.at(index); }

    // The ranges the axes show now: automatic from the points, or the zoomed or panned ones.
    AxisRange BottomAxisRange() const;
    AxisRange LeftAxisRange() const;
    bool AutomaticScaling() const { return automaticScaling_; }
    // Back to the automatic ranges that follow the points.
    void UndoZoom();

    // Where the plot area and the legend box lie for the widget's current size.
    QRect PlotRect() const;
    QRect LegendRect() const;
    // The labels the axes carry now, ascending by value; none while the chart holds no point.
    std::vector<TAxisLabel> LeftAxisLabels() const;
    std::vector<TAxisLabel> BottomAxisLabels() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Layout;
    Layout computeLayout() const;
    std::optional<DataExtent> extent() const;
    bool hasPoints() const;
    void zoomTo(QPoint from, QPoint to);
    void panBy(QPoint delta);

    std::vector<std::unique_ptr<TChartSeries>> series_;
    QFont textFont_{"Arial", 8};
    mutable ChartTextCache texts_;
    mutable ChartTextCache titleTexts_;
    bool automaticScaling_ = true;
    AxisRange manualBottom_;
    AxisRange manualLeft_;
    bool zooming_ = false;
    bool panning_ = false;
    QPoint dragStart_;
    QPoint dragCurrent_;
};
