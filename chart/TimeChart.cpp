// SPDX-License-Identifier: MIT
#include "chart/TimeChart.h"

#include "analysis/RunMetrics.h"
#include "chart/TChart.h"
#include "chart/TransientChart.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// The texts share the window chart's context, so that one translation serves both.
QString Text(const char* russian) {
    return QCoreApplication::translate("TransientChart", russian);
}

// The time of a trace's entry j: the output of step j + 1 at its end, the others at its start.
double EntryTime(SeriesIndex series, int entry) {
    // StepsTime takes a count of steps, so entry 0 of the output is placed at StepsTime(1) and
    // entry 0 of another trace at StepsTime(0).
    return StepsTime(series == SeriesIndex::Output ? entry + 1 : entry);
}

} // namespace

void ConfigureTimeChart(TChart& chart) {
    // This call must come first: it adds series 0 to 3, so the two added below get indices 4 and
    // 5, the values of TimeSeries. A series added in between would shift them.
    ConfigureTransientChart(chart);
    chart.AddSeries(QStringLiteral("Setpoint"),
                    Text(QT_TRANSLATE_NOOP("TransientChart", "Уставка")), QColor(Qt::black), 1);
    chart.AddSeries(QStringLiteral("Measured"),
                    Text(QT_TRANSLATE_NOOP("TransientChart", "Измеренный выход (с шумом)")),
                    QColor(128, 128, 0), 1);
    // Over time the first series is what it shows: the regulator signal of the press before.
    chart.Series(static_cast<int>(SeriesIndex::PreviousPid))
        .SetTitle(Text(QT_TRANSLATE_NOOP("TransientChart", "Сигнал прежнего запуска")));
    // These three start without points, so they stay out of the legend until ShowTimeTrace or
    // ShowStepSamples fills them.
    for (const int series :
         {static_cast<int>(SeriesIndex::PreviousPid), static_cast<int>(TimeSeries::Setpoint),
          static_cast<int>(TimeSeries::Measured)}) {
        chart.Series(series).SetShowInLegend(false);
    }
}

QVector<QPointF> TimePoints(SeriesIndex series, std::span<const double> buffer) {
    QVector<QPointF> points;
    points.reserve(static_cast<qsizetype>(buffer.size()));
    for (int j = 0; j < static_cast<int>(buffer.size()); ++j) {
        points.append(QPointF(EntryTime(series, j), buffer[static_cast<std::size_t>(j)]));
    }
    return points;
}

void ShowTimeTrace(TChart& chart, SeriesIndex series, std::span<const double> buffer) {
    TChartSeries& target = chart.Series(static_cast<int>(series));
    target.Clear();
    target.AddPoints(TimePoints(series, buffer));
    // The legend entry of the other series is left as it was configured. The previous signal is
    // listed even when the buffer is empty.
    if (series == SeriesIndex::PreviousPid) {
        target.SetShowInLegend(true);
    }
}

void ClearTimeTrace(TChart& chart, SeriesIndex series) {
    TChartSeries& target = chart.Series(static_cast<int>(series));
    target.Clear();
    if (series == SeriesIndex::PreviousPid) {
        target.SetShowInLegend(false);
    }
}

void ShowStepSamples(TChart& chart, const StepSamples& samples) {
    QVector<QPointF> setpoints;
    for (const auto& [time, value] : SetpointStairs(samples.Setpoints)) {
        setpoints.append(QPointF(time, value));
    }
    TChartSeries& setpoint = chart.Series(static_cast<int>(TimeSeries::Setpoint));
    setpoint.Clear();
    setpoint.AddPoints(setpoints);
    // With no setpoints the series ends up empty and unlisted, so nothing of an earlier run
    // remains.
    setpoint.SetShowInLegend(!samples.Setpoints.empty());

    QVector<QPointF> measured;
    if (samples.Noisy) {
        for (int k = 1; k <= static_cast<int>(samples.Measured.size()); ++k) {
            // The first measurement, k = 1, is drawn at time 0, one step before the output of step
            // 1.
            measured.append(
                QPointF(StepsTime(k - 1), samples.Measured[static_cast<std::size_t>(k - 1)]));
        }
    }
    TChartSeries& noisy = chart.Series(static_cast<int>(TimeSeries::Measured));
    noisy.Clear();
    noisy.AddPoints(measured);
    // Without noise, `measured` is still empty here, so the old points are gone and the entry is
    // hidden.
    noisy.SetShowInLegend(samples.Noisy);
}

int StepNearest(long double t, int steps) {
    // With 10 steps, a t of 3.4 time steps gives step 3, one of 0.3 rounds to 0 and is raised to
    // 1, and one of 12 is lowered to 10.
    const long double step = std::round(t / static_cast<long double>(kTimeStep));
    // The clamp comes before the cast because converting a value outside the range of int is
    // undefined. The inner max keeps the upper bound at 1 or more, as std::clamp requires, so 0
    // steps also gives 1.
    return static_cast<int>(std::clamp(step, 1.0L, static_cast<long double>(std::max(steps, 1))));
}

void TimeChartFeed::ClearSeries(SeriesIndex series) {
    ClearTimeTrace(chart_, series);
}

void TimeChartFeed::ShowTrace(SeriesIndex series, std::span<const double> buffer) {
    // Returning early leaves the series as it is; ClearSeries has no such condition.
    if (series == SeriesIndex::PreviousPid && !afterAnotherPress_) {
        return;
    }
    ShowTimeTrace(chart_, series, buffer);
}
