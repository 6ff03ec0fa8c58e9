// SPDX-License-Identifier: MIT
#pragma once

// What the chart's layout and its painting share, private to the chart component: where things
// lie, worked out once per change of the size, the settings or the axis ranges
// (TChartLayout.cpp), and drawn from at every paint (TChartPainting.cpp).

#include "chart/TChart.h"

#include <QImage>

constexpr int kTickLength = 4;
constexpr TBevelCut kOuterBevel = TBevelCut::bvRaised;

inline int BevelWidth(TBevelCut cut) {
    return cut == TBevelCut::bvNone ? 0 : 1;
}

struct TChart::Layout {
    // The widget size the layout was made for.
    QSize Size;
    QRect Plot;
    QRect Title;
    QRect Legend;
    // The series the legend lists, by index, with their symbols' and texts' places.
    std::vector<std::size_t> LegendSeries;
    std::vector<QRect> LegendSymbols;
    std::vector<QRect> LegendTexts;
    ScaleMap BottomMap{{}, 0.0, 0.0};
    ScaleMap LeftMap{{}, 0.0, 0.0};
    std::vector<TAxisLabel> BottomLabels;
    std::vector<TAxisLabel> LeftLabels;
    QImage GridRow;
    QImage GridColumn;
};
