// SPDX-License-Identifier: MIT
#pragma once

#include "explorer/ExplorerModel.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One side of a map as the page's form holds it: the field by its pid-trace name, the range
// texts as typed and the number of values.
struct WebMapSide {
    std::string Field;
    std::string FromText;
    std::string ToText;
    int Count = 0;
};

// The part of the time axis a chart's plot shows, from From to To seconds over Columns pixel
// columns.
struct WebChartWindow {
    double From = 0.0;
    double To = 1.0;
    double Columns = 1.0;
};

// The chart's curves as the page draws them, each its points as time (s) and value one after the
// other: those inside the window and the one on each side of it, reduced to the window's pixel
// columns where there are many more of them than columns.
using WebChartPoints = std::vector<double>;
struct WebPinCurves {
    WebChartPoints Output;
    std::optional<WebChartPoints> Regulator;
};
struct WebCurves {
    std::array<std::optional<WebChartPoints>, 4> Series;
    WebChartPoints Setpoint;
    std::optional<WebChartPoints> Measured;
    std::vector<WebPinCurves> Pins;
};

// The explorer's model as the web page drives it: texts in, JSON texts out. Fields are numbered
// as FieldInput; every figure, line and message the page shows comes from here.
class WebExplorer {
public:
    // `separator` is the decimal separator as one UTF-8 character; a point when it is not one.
    explicit WebExplorer(const std::string& separator);

    void SetText(int field, const std::string& text);
    void MoveSlider(int field, int position);
    void SetRange(int field, const std::string& fromText, const std::string& toText);
    void SetPresses(int presses);
    bool Pin(bool withRegulatorSignal);
    void Unpin(int id);

    // Everything the page shows of the model but the curves' points, as one JSON object.
    std::string View() const;
    // The curves of the shown run and the pins in the window: numbers, not texts, since a long
    // run's would be millions of them.
    WebCurves Curves(const WebChartWindow& window) const;
    // Entry `entry` of the shown run's series `series`, NaN where it has none.
    double ShownValue(int series, int entry) const;
    // A figure as the window shows it (a map cell's value), with the regional separator.
    std::string NumberText(double value) const;
    // The chart's round labels over [low, high] on an axis of axisPixels, labelPixels apart at
    // least, as [value, text] pairs: the desktop chart's tick engine, the text as the window
    // writes numbers.
    std::string AxisTicks(double low, double high, double axisPixels, double labelPixels) const;
    // The shown run's lines, byte for byte what the copied pid-trace command prints.
    std::string RunLines() const;

    // What the map of the two sides and the metric (by its pid-trace name) would sweep around
    // the current texts: the problem with the request, or the points, the sides' value texts,
    // the pid-trace command and the first line of its output.
    std::string MapPlan(const WebMapSide& across, const WebMapSide& up,
                        const std::string& metric) const;
    // The labelled values of the map's two axes as the heat maps label theirs (the ends and the
    // round values between), for cells acrossPixels and upPixels long, labels charPixels wide a
    // character side by side along the bottom and lineHeight high one above the other up the
    // side: {"across":[[step,text],...],"up":[...]}, a step being where the value lies among the
    // grid's values (0 at the first); empty lists for a request that has no grid.
    std::string MapTicks(const WebMapSide& across, const WebMapSide& up, const std::string& metric,
                         double acrossPixels, double upPixels, double charPixels,
                         double lineHeight) const;
    // The values of the map's points [begin, end), in point order, NaN where a run stopped on
    // an error: what the map draws, as numbers, since writing and reading texts would cost a
    // map point more than a tenth of its run. Empty when the request has a problem.
    std::vector<double> MapValues(const WebMapSide& across, const WebMapSide& up,
                                  const std::string& metric, double begin, double end) const;
    // The summary lines pid-trace prints for the points [begin, end), in point order: what the
    // map's export writes, asked for only then (writing them costs twice the runs). Empty when
    // the request has a problem.
    std::string MapLines(const WebMapSide& across, const WebMapSide& up, const std::string& metric,
                         double begin, double end) const;

private:
    struct Plan;
    Plan plan(const WebMapSide& across, const WebMapSide& up, const std::string& metric) const;
    // Runs the points [begin, end) of the plan's grid; `point` hears each point's texts and the
    // report of each press.
    template <typename PointReports>
    void runPoints(const Plan& plan, double begin, double end, PointReports point) const;

    ExplorerModel model_;
};
