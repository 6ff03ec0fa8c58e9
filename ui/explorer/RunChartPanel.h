// SPDX-License-Identifier: MIT
#pragma once

#include "explorer/ExplorerModel.h"

#include <QWidget>

#include <array>
#include <optional>

class NoticeLabel;
class QVBoxLayout;
class TChart;

// The shown run on the main window's transient chart, the pins drawn over it, the axes' titles
// and the run's errors below.
class RunChartPanel final : public QWidget {
    Q_OBJECT
public:
    RunChartPanel(const ExplorerModel& model, QWidget* parent);

    // The axes' titles beside the chart, which its saved pictures carry too.
    static QString StepTitle();
    static QString ValueTitle();
    // How the mouse zooms and pans the chart, its tooltip.
    static QString ZoomHint();
    // The colour a pin is drawn in, which the list of pins shows too.
    static QColor PinColour(const Pin& pin);

    TChart* Chart() const { return chart_; }
    NoticeLabel* RunError() const { return runError_; }

    // Builds the chart afresh for the pins (a chart cannot lose series) and shows the run.
    void ShowPins();
    // Gives the chart the series of the shown run that differ from what it shows.
    void ShowRun();
    // What a screen reader is told of the chart, with the figures read beside it.
    void Describe(const QString& figures);
    // The hover text at a position of the chart: the step under it, its time and the shown
    // run's values there; empty off the plot or without a run.
    QString HoverText(QPoint position) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const ExplorerModel& model_;
    QVBoxLayout* chartPlace_ = nullptr;
    TChart* chart_ = nullptr;
    // What the four series of the chart show now.
    std::array<std::optional<Curve>, 4> shown_;
    NoticeLabel* runError_ = nullptr;
};
