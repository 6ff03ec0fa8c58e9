// SPDX-License-Identifier: MIT
#pragma once

#include "ui/chart/TChartSeries.h"

// A series drawn as a bare line through its points, the lightest kind to draw.
class TFastLineSeries : public TChartSeries {
public:
    using TChartSeries::TChartSeries;
};
