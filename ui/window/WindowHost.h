// SPDX-License-Identifier: MIT
#pragma once

#include "chart/TransientChart.h"
#include "simulation/RegulatorField.h"
#include "simulation/RegulatorHost.h"

#include <array>

class LiveDisplay;
class TChart;
class TEdit;

// The window as a run sees it: the parameter fields, the two live displays, the chart's series
// and the wait that keeps the window responsive. Texts follow the window's decimal separator.
class WindowHost final : public RegulatorHost {
public:
    // The edit of each field, in RegulatorField order.
    using FieldEdits = std::array<TEdit*, kFieldTexts.size()>;

    WindowHost(const FieldEdits& fields, LiveDisplay& output, LiveDisplay& error, TChart& chart)
        : fields_(fields), output_(output), error_(error), chart_(chart), feed_(chart) {}

    ExtendedFloat ReadField(RegulatorField field) override;
    void ShowError(double error) override;
    void ShowOutput(double output) override;
    ChartFeed& Chart() override { return feed_; }
    void Delay(int milliseconds) override;

    // Tells assistive technology what the displays and the chart show now; once per run, not at
    // every step.
    void Announce();

private:
    FieldEdits fields_;
    LiveDisplay& output_;
    LiveDisplay& error_;
    TChart& chart_;
    TransientChartFeed feed_;
};

// The field's text as a number under the window's decimal separator; raises EConvertError.
ExtendedFloat ParseFieldText(const TEdit& edit);
