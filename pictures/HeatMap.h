// SPDX-License-Identifier: MIT
#pragma once

#include "pictures/Picture.h"

#include <QRect>
#include <QString>

#include <cstddef>
#include <vector>

struct HeatMapAxis {
    QString Name;
    std::vector<double> Values; // evenly spaced, in grid order
};

// A metric over a grid of two swept fields.
struct HeatMap {
    QString Metric;
    // The colour scale's title: the metric's name and unit as a reader knows them ("IAE, s").
    QString ScaleTitle;
    HeatMapAxis Across; // along the bottom: the first swept field
    HeatMapAxis Up;     // up the left side: the second
    // One value per grid point, the first field varying slowest: not a number where the run
    // stopped on an error, +infinite where it completed with a metric beyond the double range,
    // -infinite where it completed without the metric (NA).
    std::vector<double> Values;
    // The ringed point: where it lies in grid steps along each axis (between two steps for a
    // tuned point off the grid), its field values and its metric.
    double BestAcrossStep = 0.0;
    double BestUpStep = 0.0;
    double BestAcross = 0.0;
    double BestUp = 0.0;
    double Best = 0.0;
    char32_t Separator = U'.';
    // The colours follow the logarithm of the metric; every finite value must be above 0.
    bool LogScale = false;
};

// The grid point with the smallest metric, the first in grid order among equals; a run with an
// infinite metric counts as better than one without the metric, and that as better than one
// that stopped.
std::size_t BestGridPoint(const std::vector<double>& values);

// Rings a point of the grid, found by its index.
void RingGridPoint(HeatMap& map, std::size_t point);

// Rings a point given by its field values, which may lie between the grid's points.
void RingPoint(HeatMap& map, double across, double up, double metric);

// Where a value lies along an axis, in grid steps from its first value; formed in extended
// precision, since an axis may span more than the double range.
double GridStep(double value, const std::vector<double>& values);

// The heat map with both axes labelled by field name and round values (their ends too), a
// colour scale with its values and title, and the best point ringed; every label is kept inside
// the picture. A map where no cell has a value says so, with neither ring nor colour scale. In
// an SVG the cells are one image of the plot's pixels, drawn at its own size.
QByteArray DrawHeatMap(const HeatMap& map, QSize size, PictureFormat format);

// Where DrawHeatMap puts the cells of the map in a picture of that size, for finding the grid
// point under a position in it.
QRect HeatMapPlotRect(const HeatMap& map, QSize size);
// The round values a colour scale from `low` to `high` is labelled with, ascending: multiples
// of a step of 1, 2, 2.5 or 5 times a power of ten that cut it into at most five parts, or on a
// log scale powers of ten (LogValues). The first is at or below `low`, the last at or above
// `high`, so the scale covers every value between.
std::vector<double> ScaleTicks(double low, double high, bool log);

// A number for a picture's label: 6 significant digits, with the decimal separator.
QString LabelNumber(double value, char32_t separator);
