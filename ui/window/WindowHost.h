// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/RegulatorHost.h"
#include "ui/chart/TransientChart.h"

class TEdit;
class TForm1;

// The window as a run sees it: the parameter fields, the two live displays, the chart's series
// and the wait that keeps the window responsive. Texts follow the window's decimal separator.
class WindowHost final : public RegulatorHost {
public:
    explicit WindowHost(TForm1& form);

    ExtendedFloat ReadField(RegulatorField field) override;
    void ShowError(double error) override;
    void ShowOutput(double output) override;
    ChartFeed& Chart() override { return chart_; }
    void Delay(int milliseconds) override;

private:
    TForm1& form_;
    TransientChartFeed chart_;
};

// The field's text as a number under the window's decimal separator; raises EConvertError.
ExtendedFloat ParseFieldText(const TEdit& edit);
