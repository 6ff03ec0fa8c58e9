// SPDX-License-Identifier: MIT
#include "ui/chart/TransientChart.h"

#include "ui/chart/TChart.h"
#include "ui/chart/TFastLineSeries.h"
#include "ui/chart/TLineSeries.h"

// Gives a chart its fixed look and its four series, then lets a buffer of samples replace the
// points of one series at a time. The order of the AddSeries calls settles which curve each index
// means, so it must match the indexes passed to ShowTrace. The chart has to be configured before
// the first ShowTrace, because Series looks the index up with at(), which throws when it is out of
// range.
void ConfigureTransientChart(TChart& chart) {
    chart.setGeometry(208, 20, 769, 465);
    chart.Title.Text = QStringLiteral("График переходного процесса");
    chart.Title.Alignment = TAlignment::taLeftJustify;
    chart.Legend.Alignment = TLegendAlignment::laBottom;
    chart.Legend.ShadowSize = 2;
    chart.BackWall.Brush.Color = Qt::white;
    chart.BackWall.Brush.Style = TBrushStyle::bsClear;
    chart.BevelInner = TBevelCut::bvLowered;

    chart.AddSeries(std::make_unique<TFastLineSeries>(chart, QStringLiteral("Series1"),
                                                      QStringLiteral("Прежнее значение выхода"),
                                                      QColor(Qt::red), 1));
    chart.AddSeries(std::make_unique<TLineSeries>(chart, QStringLiteral("Series2"),
                                                  QStringLiteral("Сигнал ПИД-регулятора"),
                                                  QColor(Qt::blue), 3));
    chart.AddSeries(std::make_unique<TLineSeries>(chart, QStringLiteral("Series3"),
                                                  QStringLiteral("Ошибка (вход-выход)"),
                                                  QColor(0, 128, 0), 1));
    chart.AddSeries(std::make_unique<TLineSeries>(chart, QStringLiteral("Series4"),
                                                  QStringLiteral("Сигнал на выходе"),
                                                  QColor(Qt::yellow), 2));
}

void ShowTrace(TChart& chart, int series, const TraceBuffer& buffer) {
    TChartSeries& target = chart.Series(series);
    // AddArray appends, so the old points have to go first.
    target.Clear();
    // The count is the buffer's full capacity, not the length of a run.
    target.AddArray(buffer.data(), kTraceCapacity);
}
