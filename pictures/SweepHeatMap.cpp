// SPDX-License-Identifier: MIT
#include "pictures/SweepHeatMap.h"

#include "analysis/FieldInputs.h"
#include "text/NumberText.h"

#include <QCoreApplication>

#include <utility>

namespace {

// The metric as a reader of a report names it, with its unit: errors are in the output's units,
// which have none, summed over time.
QString MetricTitle(TuneMetric metric) {
    // QT_TRANSLATE_NOOP only marks each literal for Qt's string extraction and returns it
    // unchanged; the lookup happens here at run time. Its context must stay "HeatMap" in both
    // places, or the lookup misses and the Russian source text is shown.
    const auto text = [](const char* russian) {
        return QCoreApplication::translate("HeatMap", russian);
    };
    switch (metric) {
    case TuneMetric::Iae:
        return text(QT_TRANSLATE_NOOP("HeatMap", "ИАЕ, с"));
    case TuneMetric::Ise:
        return text(QT_TRANSLATE_NOOP("HeatMap", "ИСЕ, с"));
    case TuneMetric::Itae:
        return text(QT_TRANSLATE_NOOP("HeatMap", "ИТАЕ, с²"));
    case TuneMetric::Overshoot:
        return text(QT_TRANSLATE_NOOP("HeatMap", "Перерегулирование"));
    case TuneMetric::OvershootPct:
        return text(QT_TRANSLATE_NOOP("HeatMap", "Перерегулирование, %"));
    case TuneMetric::RiseTime:
        return text(QT_TRANSLATE_NOOP("HeatMap", "Время нарастания, с"));
    case TuneMetric::SettlingTime:
        return text(QT_TRANSLATE_NOOP("HeatMap", "Время установления, с"));
    case TuneMetric::SteadyStateError:
        return text(QT_TRANSLATE_NOOP("HeatMap", "|Установившаяся ошибка|"));
    case TuneMetric::LoadPeak:
        return text(QT_TRANSLATE_NOOP("HeatMap", "Пик отклонения от возмущения"));
    case TuneMetric::LoadPeakTime:
        return text(QT_TRANSLATE_NOOP("HeatMap", "Время пика отклонения, с"));
    case TuneMetric::LoadReturnTime:
        return text(QT_TRANSLATE_NOOP("HeatMap", "Время возврата в полосу, с"));
    }
    // Reached only by a metric without a case above: its title is then the plain metric name,
    // untranslated and without a unit.
    return QString::fromUtf8(MetricName(metric));
}

} // namespace

// `values` must follow the grid's order, the second field varying fastest: with 2 by 3 points,
// index 4 is step 1 across and step 1 up (1 * 3 + 1). LogScale keeps its default, false.
HeatMap SweepHeatMap(const SweepGrid& grid, TuneMetric metric, std::vector<double> values,
                     char32_t separator) {
    HeatMap map;
    map.Metric = QString::fromUtf8(MetricName(metric));
    map.ScaleTitle = MetricTitle(metric);
    HeatMapAxis* axes[2] = {&map.Across, &map.Up};
    for (std::size_t a = 0; a < 2; ++a) {
        const SweepAxis& axis = grid.Axes()[a];
        axes[a]->Name = QString::fromUtf8(InputName(axis.Input));
        for (std::uint64_t j = 0; j < axis.Count; ++j) {
            axes[a]->Values.push_back(axis.Value(j));
        }
    }
    // `values` is moved from here, so the best point is sought in map.Values. The ring comes last
    // because it is placed by the axes and values already filled in.
    map.Values = std::move(values);
    map.Separator = separator;
    RingGridPoint(map, BestGridPoint(map.Values));
    return map;
}

void RingTunedPoint(HeatMap& map, const SweepGrid& grid, const InputTexts& texts, double metric) {
    const auto valueOf = [&](const SweepAxis& axis) {
        // The texts are read with the map's own separator, so they must be written with the one
        // given to SweepHeatMap.
        return ParseNumber(texts[Slot(axis.Input)], map.Separator).RoundToDouble();
    };
    // Axis 0 is across and axis 1 up, as in SweepHeatMap; swapping them would misplace the ring.
    RingPoint(map, valueOf(grid.Axes()[0]), valueOf(grid.Axes()[1]), metric);
}
