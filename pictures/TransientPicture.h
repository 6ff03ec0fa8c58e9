// SPDX-License-Identifier: MIT
#pragma once

#include "chart/TChart.h"
#include "chart/TransientChart.h"
#include "pictures/Picture.h"

// The window's transient chart Chart1 without the window: set up the same way, fed by a run's
// chart operations the same way, drawn into a picture; its axis labels use the given decimal
// separator. Needs a QApplication.
class TransientPicture final {
public:
    explicit TransientPicture(char32_t separator);

    // Where a run's chart operations go.
    ChartFeed& Feed() { return feed_; }

    QByteArray Draw(QSize size, PictureFormat format);

private:
    TChart chart_;
    TransientChartFeed feed_{chart_};
};
