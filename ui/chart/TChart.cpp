#include "TChart.h"

#include <QPainter>

TChart::TChart(QWidget* parent) : QWidget(parent) {}

TChart::~TChart() = default;

TChartSeries& TChart::AddSeries(std::unique_ptr<TChartSeries> series) {
    series_.push_back(std::move(series));
    update();
    return *series_.back();
}

void TChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
}
