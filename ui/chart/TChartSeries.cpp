// SPDX-License-Identifier: MIT
#include "ui/chart/TChartSeries.h"

#include "ui/chart/TChart.h"

#include <utility>

// Edits a curve's points: Clear empties the curve and AddArray appends to it, with x restarting at
// 0 on each call, so a second array without a Clear goes back over the same x values.
TChartSeries::TChartSeries(OwnerKey, TChart& owner, QString name, QString title, QColor color,
                           int lineWidth)
    : owner_(owner), name_(std::move(name)), title_(std::move(title)), color_(std::move(color)),
      lineWidth_(lineWidth) {}

void TChartSeries::Clear() {
    points_.clear();
    owner_.pointsChanged();
}

void TChartSeries::AddArray(const double* values, int count) {
    points_.reserve(points_.size() + count);
    for (int j = 0; j < count; ++j) {
        points_.append(QPointF(j, values[j]));
    }
    owner_.pointsChanged();
}
