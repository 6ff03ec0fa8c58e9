// SPDX-License-Identifier: MIT
#include "chart/TransientChart.h"

#include "chart/TChart.h"

#include <QCoreApplication>

namespace {

// The chart's texts are the program's Russian ones unless a translation is installed, which only
// pid-explorer does, for the user's language.
QString Text(const char* russian) {
    return QCoreApplication::translate("TransientChart", russian);
}

} // namespace

void ConfigureTransientChart(TChart& chart) {
    TChartTitle title;
    title.Text = Text(QT_TRANSLATE_NOOP("TransientChart", "График переходного процесса"));
    title.Alignment = TAlignment::taLeftJustify;
    chart.SetTitle(title);
    chart.SetLegend({2});
    chart.SetBackWall({{Qt::white, TBrushStyle::bsClear}});
    chart.SetBevelInner(TBevelCut::bvLowered);

    // The first series is the layout's fast line, the others its lines; they are drawn alike.
    chart.AddSeries(QStringLiteral("Series1"),
                    Text(QT_TRANSLATE_NOOP("TransientChart", "Прежнее значение выхода")),
                    QColor(Qt::red), 1);
    chart.AddSeries(QStringLiteral("Series2"),
                    Text(QT_TRANSLATE_NOOP("TransientChart", "Сигнал ПИД-регулятора")),
                    QColor(Qt::blue), 3);
    chart.AddSeries(QStringLiteral("Series3"),
                    Text(QT_TRANSLATE_NOOP("TransientChart", "Ошибка (вход-выход)")),
                    QColor(0, 128, 0), 1);
    chart.AddSeries(QStringLiteral("Series4"),
                    Text(QT_TRANSLATE_NOOP("TransientChart", "Сигнал на выходе")),
                    QColor(Qt::yellow), 2);
}

void ShowTrace(TChart& chart, int series, std::span<const double> buffer) {
    TChartSeries& target = chart.Series(series);
    target.Clear();
    target.AddArray(buffer.data(), static_cast<int>(buffer.size()));
}

void TransientChartFeed::ClearSeries(SeriesIndex series) {
    chart_.Series(static_cast<int>(series)).Clear();
}

void TransientChartFeed::ShowTrace(SeriesIndex series, std::span<const double> buffer) {
    ::ShowTrace(chart_, static_cast<int>(series), buffer);
}
