// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <QVector>

class TChart;

// One curve of a TChart: points in insertion order, drawn as a plain polyline. Only a chart
// creates its series (TChart::AddSeries), so a series always reports to the chart that shows it.
class TChartSeries {
public:
    // Opens the constructors to TChart alone.
    class OwnerKey {
        friend class TChart;
        OwnerKey() = default;
    };

    TChartSeries(OwnerKey, TChart& owner, QString name, QString title, QColor color, int lineWidth);
    virtual ~TChartSeries() = default;
    TChartSeries(const TChartSeries&) = delete;
    TChartSeries& operator=(const TChartSeries&) = delete;

    const QString& Name() const { return name_; }
    const QString& Title() const { return title_; }
    const QColor& SeriesColor() const { return color_; }
    int LineWidth() const { return lineWidth_; }

    // Neither paints: both only mark the chart for a redraw.
    void Clear();
    // Entry j becomes the point (j, values[j]).
    void AddArray(const double* values, int count);

    int Count() const { return points_.size(); }
    double XValue(int index) const { return points_[index].x(); }
    double YValue(int index) const { return points_[index].y(); }
    const QVector<QPointF>& Points() const { return points_; }

private:
    TChart& owner_;
    QString name_;
    QString title_;
    QColor color_;
    int lineWidth_;
    QVector<QPointF> points_;
};
