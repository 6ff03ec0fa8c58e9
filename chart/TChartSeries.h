// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <QVector>

#include <functional>

// One curve of a chart: points in insertion order, drawn as a plain polyline without point
// symbols. The window's layout calls the first curve a fast line and the others lines; both kinds
// are drawn alike, so one type serves for both.
class TChartSeries {
public:
    // `changed` is called after every change of the points (with false) or of the legend entry
    // (with true), so that the chart showing the series can mark itself for a redraw.
    TChartSeries(QString name, QString title, QColor color, int lineWidth,
                 std::function<void(bool legend)> changed);
    TChartSeries(const TChartSeries&) = delete;
    TChartSeries& operator=(const TChartSeries&) = delete;

    const QString& Name() const { return name_; }
    const QString& Title() const { return title_; }
    void SetTitle(QString title);
    const QColor& SeriesColor() const { return color_; }
    int LineWidth() const { return lineWidth_; }
    // Whether the legend lists the series; it does until told otherwise.
    bool ShowInLegend() const { return showInLegend_; }
    void SetShowInLegend(bool shown);

    // Neither paints: both only report the change.
    void Clear();
    // Entry j becomes the point (j, values[j]).
    void AddArray(const double* values, int count);
    // Appends the points in order; their X values ascend.
    void AddPoints(const QVector<QPointF>& points);

    int Count() const { return points_.size(); }
    double YValue(int index) const { return points_[index].y(); }
    const QVector<QPointF>& Points() const { return points_; }

private:
    QString name_;
    QString title_;
    QColor color_;
    int lineWidth_;
    bool showInLegend_ = true;
    std::function<void(bool legend)> changed_;
    QVector<QPointF> points_;
};
