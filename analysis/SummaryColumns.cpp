// SPDX-License-Identifier: MIT
#include "analysis/SummaryColumns.h"

#include "simulation/RegulatorRun.h"
#include "text/NumberText.h"

#include <array>

namespace {

// Keeps the summary's column names and definitions in one constant table and renders it in three
// ways: names by index, wrapped help text and a Markdown table. The help and the Markdown both
// begin with the same preface and then walk the table in order, so a changed definition reaches
// both. Table order is also output order, since the header line asks for the names by index from 0
// up to the column count. The load disturbance's columns stand last, so leaving them out only
// takes a smaller count.
struct SummaryColumn {
    std::string_view Name;
    std::string_view Definition;
};

// The columns every summary has, then the disturbance's.
constexpr std::size_t kDisturbanceColumnCount = 3;
// AppendSummaryLine writes its values in this order without consulting the table, so a column
// added, moved or removed here needs the same change there. The size is written out: a twentieth
// entry does not compile until 19 is raised, while a removed one leaves an empty entry at the end
// until 19 is lowered.
constexpr std::array<SummaryColumn, 19> kColumns{{
    {"run", "the press of the start button, from 1"},
    {"steps", "completed steps: 100, or fewer when the run stopped on an error"},
    {"stopped", "1 when the run stopped on an error (reported on standard error), else 0"},
    {"iae", "T * sum of |e| (integral of the absolute error)"},
    {"ise", "T * sum of e^2 (integral of the squared error)"},
    {"itae", "T * sum of t*|e|, t = (k-1)*T the time of the output each e is computed from "
             "(integral of time times the absolute error)"},
    {"rise_time", "t of the first step whose output covered 90 % of the step from y0 towards "
                  "Setpoint, minus t of the first that covered 10 % (s); NA when 90 % is never "
                  "covered or the step is 0"},
    {"peak_time", "t of the first step reaching the overshoot (s); NA without overshoot"},
    {"overshoot", "max(0, s*(y - Setpoint)) over the steps, s = +1 when Setpoint >= y0, else -1"},
    {"overshoot_pct", "100 * overshoot / |Setpoint - y0|; NA when the step is 0"},
    {"settling_time",
     "t of the first step from which |Setpoint - y| <= F*|Setpoint - y0| (--settle F, default "
     "0.02), or <= X (--settle-abs X), up to the last completed step, those steps being at "
     "least the last N (--tail N, default 10) (s); NA when the output is not within the band "
     "over its last N steps"},
    {"steady_state_error",
     "mean of Setpoint - y over the last N completed steps (--tail N, default 10); NA with "
     "fewer steps"},
    {"saturated_steps", "steps whose u was bounded (u != u_unbounded)"},
    {"band_steps", "steps whose error lay strictly between ErrorMin and ErrorMax"},
    {"final_error",
     "Setpoint - y after the last completed step, the error a next step would start from (the "
     "last step line's error is the one its step started from); NA without a completed step"},
    {"output_text", "the output display's text after the run"},
    {"load_peak",
     "max |Setpoint - y| over the steps from DisturbanceStep on, Setpoint being the setpoint of "
     "each step; NA when Disturbance is 0 or the run stopped before DisturbanceStep"},
    {"load_peak_time", "t of the first of those steps reaching load_peak, from the end of step "
                       "DisturbanceStep-1 (s); NA as load_peak"},
    {"load_return_time",
     "t of the first step from DisturbanceStep on from which |Setpoint - y| is within the "
     "settling band of settling_time up to the last completed step, those steps being at least "
     "the last N (--tail N), from the end of step DisturbanceStep-1 (s); NA as load_peak, "
     "or when the output is not within the band over its last N steps"},
}};

// Includes the two spaces before the name, so it is both the column where a definition starts and
// the indent of its wrapped lines.
constexpr std::size_t kNameWidth = 22;
constexpr std::size_t kLineWidth = 79;

// --help pads each name to kNameWidth, two spaces after it at least.
constexpr bool EveryNameFitsItsColumn() {
    for (const SummaryColumn& column : kColumns) {
        // The 4 is two spaces before the name and two after it, which limits a name to 18
        // characters; steady_state_error has exactly 18. SummaryHelp depends on this, as its
        // unsigned padding would wrap round for a name longer than 20.
        if (column.Name.size() + 4 > kNameWidth) {
            return false;
        }
    }
    return true;
}
static_assert(EveryNameFitsItsColumn(), "a summary column's name is too long for --help");

// Appends `text` in lines of at most kLineWidth characters, the first continuing at `column`,
// the others indented by `indent` characters.
void AppendWrapped(std::string& out, std::string_view text, std::size_t indent,
                   std::size_t column) {
    bool first = true;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        // Without a further space this was the last word, and the empty view ends the loop. Adding
        // 1 to npos would give 0 and start the same text over.
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        // The 1 is the space before the word. At column 70 a word of 8 letters ends at 79 and
        // stays, while one of 9 goes to a new line. The first word of a line skips the test, so an
        // overlong word overruns its line instead of leaving a blank one above it.
        if (!first && column + 1 + word.size() > kLineWidth) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
            first = true;
        }
        if (!first) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        first = false;
    }
    out += '\n';
}

} // namespace

std::size_t SummaryColumnCount(bool disturbance) {
    // Gives 19 or 16, which is right only while the disturbance's columns are the last entries of
    // the table.
    return kColumns.size() - (disturbance ? 0 : kDisturbanceColumnCount);
}

std::string_view SummaryColumnName(std::size_t index) {
    // The index runs over the full table whatever count the caller works with; from 19 on, at()
    // throws std::out_of_range.
    return kColumns.at(index).Name;
}

std::string SummaryPreface() {
    return "Over the completed steps k of a run; step k ends at t = k*T, T = " +
           FormatNumber(kTimeStep, U'.') +
           " s, the regulator's time step, with the output y. y0 is the output the run started "
           "from and the step is Setpoint - y0. The error e of step k is Setpoint - y of the "
           "output before it, at t = (k-1)*T, so the integrals are sums of left rectangles. "
           "Sums are taken in extended precision in step order and rounded once. A time is a "
           "whole number of steps and is the decimal number of tenths (5.6, not k*T rounded "
           "to a double); numbers are printed in the shortest form that reads back to the same "
           "double, and NA where a value does not exist. Once a run has taken its setpoint step "
           "(SetpointStep S), every figure but the integrals and the two counts is that of the "
           "setpoint step: y0 is the output after step S-1, Setpoint is Setpoint2, the steps "
           "are those from S on and t runs from the end of step S-1. With measurement noise "
           "(Noise) "
           "the figures are of the output y itself, not of what the regulator saw; band_steps "
           "counts the regulator's own errors. The last three columns, of the load disturbance, "
           "are printed only where Disturbance is swept or not 0, so that the summaries of runs "
           "without one keep their columns.";
}

std::string SummaryHelp() {
    std::string help = "  ";
    // The two spaces already in the string are the starting column 2 passed here.
    AppendWrapped(help, SummaryPreface(), 2, 2);
    for (const SummaryColumn& column : kColumns) {
        help += "  ";
        help += column.Name;
        // For `run` this adds 22 - 2 - 3 = 17 spaces, so the definition starts at column 22.
        help.append(kNameWidth - 2 - column.Name.size(), ' ');
        AppendWrapped(help, column.Definition, kNameWidth, kNameWidth);
    }
    return help;
}

std::string SummaryMarkdown() {
    std::string table = SummaryPreface() + "\n\n| column | meaning |\n|---|---|\n";
    for (const SummaryColumn& column : kColumns) {
        table += "| `" + std::string(column.Name) + "` | ";
        for (const char c : column.Definition) {
            // A bare bar would end the table cell, so |e| is written as \|e\|.
            table += c == '|' ? std::string("\\|") : std::string(1, c);
        }
        table += " |\n";
    }
    return table;
}
