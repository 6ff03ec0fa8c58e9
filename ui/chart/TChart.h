#pragma once

#include "TChartSeries.h"

#include <QWidget>

#include <memory>
#include <vector>

// A two-dimensional line chart: series looked up by position, automatic axes, title, legend.
class TChart : public QWidget {
    Q_OBJECT
public:
    explicit TChart(QWidget* parent = nullptr);
    ~TChart() override;

    TChartSeries& AddSeries(std::unique_ptr<TChartSeries> series);
    int SeriesCount() const { return static_cast<int>(series_.size()); }
    TChartSeries& Series(int index) { return *series_.at(index); }
    const TChartSeries& Series(int index) const { return *series_.at(index); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<std::unique_ptr<TChartSeries>> series_;
};
