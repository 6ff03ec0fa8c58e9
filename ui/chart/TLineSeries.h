// SPDX-License-Identifier: MIT
#pragma once

#include "ui/chart/TChartSeries.h"

// A series drawn as a line through its points, without point symbols.
class TLineSeries : public TChartSeries {
public:
    using TChartSeries::TChartSeries;
};
