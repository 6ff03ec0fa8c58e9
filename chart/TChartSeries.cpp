// SPDX-License-Identifier: MIT
#include "chart/TChartSeries.h"

#include <utility>

TChartSeries::TChartSeries(QString name, QString title, QColor color, int lineWidth,
                           std::function<void()> pointsChanged)
    : name_(std::move(name)), title_(std::move(title)), color_(std::move(color)),
      lineWidth_(lineWidth), pointsChanged_(std::move(pointsChanged)) {}

void TChartSeries::Clear() {
    points_.clear();
    pointsChanged_();
}

void TChartSeries::AddArray(const double* values, int count) {
    points_.reserve(points_.size() + count);
    for (int j = 0; j < count; ++j) {
        points_.append(QPointF(j, values[j]));
    }
    pointsChanged_();
}
