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
    // `pointsChanged` is called after every change of the points, so that the chart showing the
    // series can mark itself for a redraw.
    TChartSeries(QString name, QString title, QColor color, int lineWidth,
                 std::function<void()> pointsChanged);
    TChartSeries(const TChartSeries&) = delete;
    TChartSeries& operator=(const TChartSeries&) = delete;

    const QString& Name() const { return name_; }
    const QString& Title() const { return title_; }
    const QColor& SeriesColor() const { return color_; }
    int LineWidth() const { return lineWidth_; }

    // Neither paints: both only report the change.
    void Clear();
    // Entry j becomes the point (j, values[j]).
    void AddArray(const double* values, int count);

    int Count() const { return points_.size(); }
    double YValue(int index) const { return points_[index].y(); }
    const QVector<QPointF>& Points() const { return points_; }

private:
    QString name_;
    QString title_;
    QColor color_;
    int lineWidth_;
    std::function<void()> pointsChanged_;
    QVector<QPointF> points_;
};
