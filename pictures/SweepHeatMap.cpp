// SPDX-License-Identifier: MIT
#include "pictures/SweepHeatMap.h"

#include "analysis/FieldInputs.h"
#include "text/NumberText.h"

#include <utility>

HeatMap SweepHeatMap(const SweepGrid& grid, TuneMetric metric, std::vector<double> values,
                     char32_t separator) {
    HeatMap map;
    map.Metric = QString::fromUtf8(MetricName(metric));
    HeatMapAxis* axes[2] = {&map.Across, &map.Up};
    for (std::size_t a = 0; a < 2; ++a) {
        const SweepAxis& axis = grid.Axes()[a];
        axes[a]->Name = QString::fromUtf8(InputName(axis.Input));
        for (std::uint64_t j = 0; j < axis.Count; ++j) {
            axes[a]->Values.push_back(axis.Value(j));
        }
    }
    map.Values = std::move(values);
    map.Separator = separator;
    RingGridPoint(map, BestGridPoint(map.Values));
    return map;
}

void RingTunedPoint(HeatMap& map, const SweepGrid& grid, const InputTexts& texts, double metric) {
    const auto valueOf = [&](const SweepAxis& axis) {
        return ParseNumber(texts[Slot(axis.Input)], map.Separator).RoundToDouble();
    };
    RingPoint(map, valueOf(grid.Axes()[0]), valueOf(grid.Axes()[1]), metric);
}
