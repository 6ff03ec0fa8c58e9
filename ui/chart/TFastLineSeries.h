// SPDX-License-Identifier: MIT
#pragma once

#include "ui/chart/TChartSeries.h"

// A series of the fast-line kind. Every series is drawn alike, as a plain polyline without
// point symbols, so this kind differs from TLineSeries only by its type.
class TFastLineSeries : public TChartSeries {
public:
    using TChartSeries::TChartSeries;
};
