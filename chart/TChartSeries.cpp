// SPDX-License-Identifier: MIT
#include "chart/TChartSeries.h"

#include <utility>

// Changes to a curve's points or legend entry are stored first and reported through changed_ last,
// so the callback already sees the new state; an empty callback would throw std::bad_function_call
// there.
TChartSeries::TChartSeries(QString name, QString title, QColor color, int lineWidth,
                           std::function<void(bool legend)> changed)
    : name_(std::move(name)), title_(std::move(title)), color_(std::move(color)),
      lineWidth_(lineWidth), changed_(std::move(changed)) {}

void TChartSeries::Clear() {
    points_.clear();
    changed_(false);
}

void TChartSeries::AddArray(const double* values, int count) {
    points_.reserve(points_.size() + count);
    for (int j = 0; j < count; ++j) {
        // X restarts at 0 on each call: {5, 7} added after {3} gives (0, 3), (0, 5), (1, 7).
        points_.append(QPointF(j, values[j]));
    }
    changed_(false);
}

void TChartSeries::AddPoints(const QVector<QPointF>& points) {
    points_.append(points);
    changed_(false);
}

void TChartSeries::SetShowInLegend(bool shown) {
    // An unchanged flag reports nothing, whereas SetTitle reports even an equal title.
    if (shown != showInLegend_) {
        showInLegend_ = shown;
        changed_(true);
    }
}

void TChartSeries::SetTitle(QString title) {
    title_ = std::move(title);
    changed_(true);
}
