// SPDX-License-Identifier: MIT
#pragma once

#include "pictures/Picture.h"

#include <QRect>
#include <QString>

#include <optional>
#include <vector>

struct HeatMapAxis {
    QString Name;
    std::vector<double> Values; // evenly spaced, in grid order
};

// A metric over a grid of two swept fields.
struct HeatMap {
    QString Metric;
    HeatMapAxis Across; // along the bottom: the first swept field
    HeatMapAxis Up;     // up the left side: the second
    // One value per grid point, the first field varying slowest; a value that is not finite
    // marks a point whose run stopped on an error.
    std::vector<double> Values;
    // Where the best point lies, in field values, and its metric.
    double BestAcross = 0.0;
    double BestUp = 0.0;
    double Best = 0.0;
    char32_t Separator = U'.';
};

// The heat map with both axes labelled by field name and values, a colour scale with its
// values and the best point marked; every label is kept inside the picture.
QByteArray DrawHeatMap(const HeatMap& map, QSize size, PictureFormat format);

// Where DrawHeatMap puts the cells of the map in a picture of that size, for finding the grid
// point under a position in it.
QRect HeatMapPlotRect(const HeatMap& map, QSize size);

// A number for a picture's label: 6 significant digits, with the decimal separator.
QString LabelNumber(double value, char32_t separator);
