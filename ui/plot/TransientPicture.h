// SPDX-License-Identifier: MIT
#pragma once

#include "explore/PointSession.h"
#include "ui/chart/TChart.h"
#include "ui/plot/Picture.h"

// The window's transient chart Chart1 without the window: set up the same way, fed by a run's
// chart operations the same way, drawn into a picture; its axis labels use the given decimal
// separator. Needs a QApplication.
class TransientPicture final : public ChartFeed {
public:
    explicit TransientPicture(char32_t separator);

    void ClearSeries(SeriesIndex series) override;
    void ShowTrace(SeriesIndex series, const TraceBuffer& buffer) override;

    QByteArray Draw(QSize size, PictureFormat format);

private:
    TChart chart_;
};
