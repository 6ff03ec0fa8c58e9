// SPDX-License-Identifier: MIT
#include "analysis/TraceLines.h"

#include "analysis/SummaryColumns.h"
#include "simulation/Exceptions.h"
#include "text/DoubleChars.h"
#include "text/NumberText.h"

#include <charconv>

namespace {

// The shortest text that reads back to the same double, with `mark` for its decimal point.
void AppendRoundTrip(std::string& out, double value, std::string_view mark) {
    char buffer[32];
    const char* end = ShortestDoubleChars(buffer, buffer + sizeof buffer, value);
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    // A point needs no replacing when it is the mark itself. Otherwise 1.5 with a comma becomes
    // 1,5, and a text without a point, such as 5, goes out unchanged.
    const std::size_t point = mark == "." ? std::string_view::npos : text.find('.');
    if (point == std::string_view::npos) {
        out += text;
        return;
    }
    out += text.substr(0, point);
    out += mark;
    out += text.substr(point + 1);
}

void AppendCount(std::string& out, std::uint64_t value) {
    // The largest 64-bit count has 20 digits, so the conversion cannot run out of room and its
    // error code needs no check.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

} // namespace

void AppendFigure(std::string& out, std::optional<double> value, std::string_view mark) {
    if (value) {
        AppendRoundTrip(out, *value, mark);
    } else {
        out += "NA";
    }
}

// The names must stay in the order in which AppendStepLine writes its values, with the noise last.
std::string StepHeader(bool noise) {
    return std::string(
               "run\tstep\terror\terror_sum\tu_unbounded\tu\toutput\terror_text\toutput_text") +
           (noise ? "\tnoise\n" : "\n");
}

// `mark` applies to the stored doubles and `separator` to the two formatted texts, so one line may
// hold both decimal marks. `noise` must be the value given to StepHeader, or the line and the
// header differ by a column.
void AppendStepLine(std::string& out, std::uint64_t run, const StepRecord& r, char32_t separator,
                    bool noise, std::string_view mark) {
    AppendCount(out, run);
    out += '\t';
    AppendCount(out, static_cast<std::uint64_t>(r.Step));
    for (const double value :
         {r.Error, r.ErrorSum, r.UnboundedOutput, r.RegulatorOutput, r.ProcessOutput}) {
        out += '\t';
        AppendRoundTrip(out, value, mark);
    }
    out += '\t';
    out += FormatNumber(r.Error, separator);
    out += '\t';
    out += FormatNumber(r.ProcessOutput, separator);
    if (noise) {
        out += '\t';
        AppendRoundTrip(out, r.Noise, mark);
    }
    out += '\n';
}

bool GridMayHave(const SweepGrid& grid, FieldInput input) {
    for (const SweepAxis& axis : grid.Axes()) {
        // A swept input counts even if its values are all 0, as the values are not looked at.
        if (axis.Input == input) {
            return true;
        }
    }
    try {
        // As the run stores it: a text too small for a double is 0.
        return StoreDouble(ParseNumber(grid.BaseTexts()[Slot(input)], grid.Separator())) != 0.0;
    } catch (const Exception&) {
        // Every run reports the text; the columns show that it had no figures.
        return true;
    }
}

std::string SummaryHeader(const SweepGrid& grid) {
    std::string header;
    for (const SweepAxis& axis : grid.Axes()) {
        header += InputName(axis.Input);
        header += '\t';
    }
    for (std::size_t column = 0;
         column < SummaryColumnCount(GridMayHave(grid, FieldInput::Disturbance)); ++column) {
        // Each swept name has already added its own tab, so the first summary column must not add
        // another.
        header += column == 0 ? "" : "\t";
        header += SummaryColumnName(column);
    }
    header += '\n';
    return header;
}

// The fields follow the order of the summary column table, and nothing here checks that they
// match. `disturbance` has to agree with what SummaryHeader found for the grid, or the line has
// three fields more or fewer than the header.
void AppendSummaryLine(std::string& out, std::string_view swept, std::uint64_t run,
                       const RunReport& report, bool disturbance, std::string_view mark) {
    const RunMetrics& m = report.Metrics;
    out += swept;
    // No tab comes first because `swept` ends with one, or is empty when nothing is swept.
    AppendCount(out, run);
    for (const int count : {m.Steps, m.Stopped ? 1 : 0}) {
        out += '\t';
        AppendCount(out, static_cast<std::uint64_t>(count));
    }
    // The list needs a single element type, so the plain doubles are wrapped. Those four are never
    // NA; the others are NA when they hold no value.
    for (const std::optional<double> value :
         {std::optional(m.Iae), std::optional(m.Ise), std::optional(m.Itae), m.RiseTime, m.PeakTime,
          std::optional(m.Overshoot), m.OvershootPct, m.SettlingTime, m.SteadyStateError}) {
        out += '\t';
        AppendFigure(out, value, mark);
    }
    for (const int count : {m.SaturatedSteps, m.BandSteps}) {
        out += '\t';
        AppendCount(out, static_cast<std::uint64_t>(count));
    }
    out += '\t';
    AppendFigure(out, m.FinalError, mark);
    out += '\t';
    out += report.OutputText;
    // These come last, so a line without them matches the shorter header without leaving empty
    // fields.
    if (disturbance) {
        for (const std::optional<double> value :
             {m.DisturbancePeak, m.DisturbancePeakTime, m.DisturbanceReturnTime}) {
            out += '\t';
            AppendFigure(out, value, mark);
        }
    }
    out += '\n';
}
