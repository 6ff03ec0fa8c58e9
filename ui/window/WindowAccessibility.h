// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class TChart;

// Makes assistive technology see the main window as a frame and the live displays with their
// numbers as values; the toolkit's own accessibility serves every other control.
void InstallWindowAccessibility();

// What the chart shows, for a screen reader: each curve's title and colour and its last value,
// in the window's number format.
QString ChartDescription(const TChart& chart);
