// SPDX-License-Identifier: MIT
#pragma once

#include "analysis/SweepGrid.h"
#include "analysis/Tuner.h"
#include "pictures/HeatMap.h"

#include <vector>

// The heat map of a grid of two swept fields, with one value per point (MapValue of its last
// run) and the grid's best point ringed, labelled with the fields' and the metric's names.
HeatMap SweepHeatMap(const SweepGrid& grid, TuneMetric metric, std::vector<double> values,
                     char32_t separator);

// Rings the point a search found, given by its field texts; it may lie between the grid's points.
void RingTunedPoint(HeatMap& map, const SweepGrid& grid, const InputTexts& texts, double metric);
