// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/RegulatorHost.h"
#include "ui/FieldTexts.h"
#include "ui/NumberText.h"
#include "ui/chart/TChart.h"
#include "ui/chart/TransientChart.h"

// Runs the regulator with the window's default field texts (a comma separator) and sends the chart
// operations to a chart the way the window does; the displays and the wait do nothing.
class ChartHost final : public RegulatorHost {
public:
    explicit ChartHost(TChart& chart) : chart_(chart) {}

    ExtendedFloat ReadField(RegulatorField field) override {
        return ParseNumber(FieldTextOf(field).DefaultText, U',');
    }
    void ShowError(double) override {}
    void ShowOutput(double) override {}
    void ClearSeries(SeriesIndex series) override {
        chart_.Series(static_cast<int>(series)).Clear();
    }
    void ShowTrace(SeriesIndex series, const TraceBuffer& buffer) override {
        ::ShowTrace(chart_, static_cast<int>(series), buffer);
    }
    void Delay(int) override {}

private:
    TChart& chart_;
};
