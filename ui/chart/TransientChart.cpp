#include "TransientChart.h"

#include "TChart.h"

void ConfigureTransientChart(TChart& chart) {
    chart.AddSeries(std::make_unique<TChartSeries>(chart, "Series1", "Прежнее значение выхода",
                                                   QColor(Qt::red), 1));
    chart.AddSeries(std::make_unique<TChartSeries>(chart, "Series2", "Сигнал ПИД-регулятора",
                                                   QColor(Qt::blue), 3));
    chart.AddSeries(std::make_unique<TChartSeries>(chart, "Series3", "Ошибка (вход-выход)",
                                                   QColor(0, 128, 0), 1));
    chart.AddSeries(std::make_unique<TChartSeries>(chart, "Series4", "Сигнал на выходе",
                                                   QColor(Qt::yellow), 2));
}
