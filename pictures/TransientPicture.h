// SPDX-License-Identifier: MIT
#pragma once

#include "chart/TChart.h"
#include "chart/TimeChart.h"
#include "chart/TransientChart.h"
#include "pictures/Picture.h"

#include <optional>

// How a transient picture looks: the chart over time that pid-explorer shows, or the main
// window's Chart1 itself.
enum class ChartLook { OverTime, Window };

// The transient chart without the window: set up as the look asks, fed by a run's chart
// operations (and, over time, its steps), drawn into a picture; its axis labels use the given
// decimal separator. Needs a QApplication.
class TransientPicture final {
public:
    // `afterAnotherPress`: the run drawn follows another press, whose regulator signal the chart
    // over time shows.
    TransientPicture(char32_t separator, ChartLook look, bool afterAnotherPress);

    // Where a run's chart operations go.
    ChartFeed& Feed();
    // Where the drawn run's steps go; nothing for the window's chart, which does not need them.
    StepObserver* Steps();

    QByteArray Draw(QSize size, PictureFormat format);

private:
    TChart chart_;
    std::optional<TransientChartFeed> windowFeed_;
    std::optional<TimeChartFeed> timeFeed_;
};
