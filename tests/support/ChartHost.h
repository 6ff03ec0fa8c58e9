// SPDX-License-Identifier: MIT
#pragma once

#include "chart/TChart.h"
#include "chart/TransientChart.h"
#include "simulation/RegulatorField.h"
#include "simulation/RegulatorHost.h"
#include "text/NumberText.h"

// Runs the regulator with the window's default field texts (a comma separator) and feeds a chart
// set up as the window's, the way the window does; the displays and the wait do nothing.
class ChartHost final : public RegulatorHost {
public:
    explicit ChartHost(TChart& chart) : chart_(chart) {}

    ExtendedFloat ReadField(RegulatorField field) override {
        return ParseNumber(FieldTextOf(field).DefaultText, U',');
    }
    void ShowError(double) override {}
    void ShowOutput(double) override {}
    ChartFeed& Chart() override { return chart_; }
    void Delay(int) override {}

private:
    TransientChartFeed chart_;
};
