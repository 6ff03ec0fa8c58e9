// SPDX-License-Identifier: MIT
#pragma once

#include "chart/ChartScale.h"
#include "chart/ChartTextCache.h"
#include "chart/ChartZoomPan.h"
#include "chart/TChartSeries.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

enum class TAlignment { taLeftJustify, taCenter };
enum class TBevelCut { bvNone, bvLowered, bvRaised };
enum class TBrushStyle { bsSolid, bsClear };

struct TChartTitle {
    QString Text;
    TAlignment Alignment = TAlignment::taCenter;
    QFont Font{"Arial", 8};
    QColor FontColor{Qt::blue};
};

// The legend sits below the plot.
struct TChartLegend {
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
    // The text shown: the value in the label format, cut at the right with an ellipsis where
    // the room for labels is too narrow for all of it.
    QString Text;
    QRect Bounds;
    // Where the value lies on the axis: the row of a left label, the column of a bottom one.
    int Pixel;
};

// A flat two-dimensional line chart: series looked up by position, automatic left and bottom
// axes, grid, title, legend, a raised outer and an optional inner bevel, and zoom and pan with
// the mouse.
//
// Changing a series or a setting only marks the chart for a redraw; everything is drawn by the
// paint event, which Qt double-buffers. Where things lie is worked out once per change of the
// size, the settings or the axis ranges, and kept until the next one.
class TChart : public QWidget, public ZoomPanTarget {
    Q_OBJECT
public:
    explicit TChart(QWidget* parent = nullptr);
    ~TChart() override;

    const TChartTitle& Title() const { return title_; }
    void SetTitle(TChartTitle title);
    const TChartLegend& Legend() const { return legend_; }
    void SetLegend(TChartLegend legend);
    const TChartWall& BackWall() const { return backWall_; }
    void SetBackWall(TChartWall backWall);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut cut);
    // The decimal separator of the axis labels, a point until set. Their group separator is the
    // regional one beside it (RegionalGroupSeparator), read at construction and whenever the
    // decimal one is set.
    char32_t DecimalSeparator() const { return decimalSeparator_; }
    void SetDecimalSeparator(char32_t separator);
    // Draws the chart laid out for a size `growth` times smaller and magnified to the widget's,
    // so that its texts and lines grow with it; at 1, the default, it is laid out at its size.
    // What lies where (PlotRect, the axis maps, the labels) is told in the laid-out pixels.
    double Growth() const { return growth_; }
    void SetGrowth(double growth);

    // A new, empty series at the next index.
    TChartSeries& AddSeries(QString name, QString title, QColor color, int lineWidth);
    int SeriesCount() const { return static_cast<int>(series_.size()); }
    TChartSeries& Series(int index) { return *series_.at(index); }
    const TChartSeries& Series(int index) const { return *series_.at(index); }
    bool HasPoints() const override { return extent().has_value(); }

    // The ranges the axes show now: automatic from the points, or the zoomed or panned ones.
    AxisRange BottomAxisRange() const;
    AxisRange LeftAxisRange() const;
    bool AutomaticScaling() const { return automaticScaling_; }
    // Fixed ranges, as a zoom or a pan leaves them; the points no longer rescale the axes.
    void ShowRanges(AxisRange bottom, AxisRange left) override;
    // Back to the automatic ranges that follow the points.
    void UndoZoom() override;

    // Where things lie for the widget's current size.
    QRect PlotRect() const override;
    QPoint LayoutPosition(QPointF position) const override;
    QRect LegendRect() const;
    QRect TitleRect() const;
    // How values map onto the plot's pixels now.
    ScaleMap BottomAxisMap() const override;
    ScaleMap LeftAxisMap() const override;
    // The labels the axes carry now, ascending by value; none while the chart holds no point.
    std::vector<TAxisLabel> LeftAxisLabels() const;
    std::vector<TAxisLabel> BottomAxisLabels() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layout;

    // Called by a series after its points or its legend entry changed.
    void seriesChanged(bool legend);
    // The points' extent, scanned again after a change.
    const std::optional<DataExtent>& extent() const;
    void RubberBandChanged() override;
    // The layout is made afresh at the next paint or query; a redraw is scheduled.
    void invalidateLayout();

    const Layout& layout() const;
    Layout computeLayout() const;
    // The widget's rectangle in laid-out pixels.
    QRect laidOutRect() const;
    QRect contentArea() const;
    void layoutTitle(Layout& layout, QRect& free) const;
    void layoutLegend(Layout& layout, QRect& free) const;
    void layoutAxes(Layout& layout, const QRect& free) const;
    void placeLabels(Layout& layout) const;
    int labelWidth(double value) const;
    std::vector<TAxisLabel> makeLabels(const std::vector<double>& values) const;
    void fitLabelsInto(std::vector<TAxisLabel>& labels, int room) const;

    void drawFrame(QPainter& painter) const;
    void drawBackWall(QPainter& painter, const Layout& layout) const;
    void drawGrid(QPainter& painter, const Layout& layout) const;
    void drawPlotFrame(QPainter& painter, const Layout& layout) const;
    void drawSeries(QPainter& painter, const Layout& layout) const;
    void drawAxes(QPainter& painter, const Layout& layout) const;
    void drawTitle(QPainter& painter, const Layout& layout) const;
    void drawLegend(QPainter& painter, const Layout& layout) const;
    void drawRubberBand(QPainter& painter) const;

    TChartTitle title_;
    TChartLegend legend_;
    TChartWall backWall_;
    TBevelCut bevelInner_ = TBevelCut::bvNone;
    char32_t decimalSeparator_ = U'.';
    double growth_ = 1.0;
    QString decimalPoint_;
    QString groupSeparator_;

    std::vector<std::unique_ptr<TChartSeries>> series_;
    // Smallest and largest coordinates over all points; nothing while there is none.
    mutable std::optional<DataExtent> extent_;
    mutable bool extentStale_ = false;
    bool automaticScaling_ = true;
    AxisRange manualBottom_;
    AxisRange manualLeft_;
    ChartZoomPan zoomPan_{*this};

    QFont textFont_{"Arial", 8};
    mutable ChartTextCache texts_;
    mutable ChartTextCache titleTexts_;
    mutable std::unique_ptr<Layout> layout_;
};
