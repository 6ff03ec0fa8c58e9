// SPDX-License-Identifier: MIT
#include "tools/pid-trace/TraceHelp.h"

#include "analysis/FieldInputs.h"
#include "analysis/ScenarioInputs.h"
#include "analysis/SummaryColumns.h"

#include <string_view>

namespace {

// What a field's line in the help adds after its default text.
std::string_view FieldNote(FieldInput input) {
    // The notes are string literals, so the returned view stays valid after the call. A field
    // without a case here falls to the empty default, which HelpFooter turns into a line without
    // parentheses.
    switch (input) {
    case FieldInput::InitialOutput:
        return "the process output at start-up, before the first run";
    case FieldInput::Process:
        return "the loop's process, listed below";
    case FieldInput::Disturbance:
        return "a load added to the process input";
    case FieldInput::SetpointStep:
        return "Setpoint2 replaces Setpoint from it; 0: never";
    case FieldInput::Noise:
        return "the measurement noise's standard deviation";
    case FieldInput::NoiseSeed:
        return "the noise's seed, a whole number";
    case FieldInput::Steps:
        return "the run's length, 1 to 1000000 steps";
    default:
        return "";
    }
}

} // namespace

// Names, default texts, processes and summary columns are asked of the functions that own them;
// the notes above, the step line's columns and the exit statuses are written by hand and must be
// kept in step with the program.
std::string HelpFooter() {
    std::string footer = "Fields (NAME=TEXT; a field not given keeps the text the window starts "
                         "with,\n"
                         "or the scenario's default):\n";
    const InputTexts defaults = DefaultInputTexts();
    // The slot number serves both as the FieldInput value and as the index into the default texts,
    // so the two must keep the same order.
    for (std::size_t slot = 0; slot < kFieldInputCount; ++slot) {
        const auto input = static_cast<FieldInput>(slot);
        const std::string_view name = InputName(input);
        const std::string_view note = FieldNote(input);
        // Pads the name to 18 columns: a name of 5 letters gets 13 spaces. A name longer than 18
        // characters would wrap the unsigned subtraction into a huge count. The quotes make an
        // empty default text visible.
        footer += "  " + std::string(name) + std::string(18 - name.size(), ' ') + '"' +
                  defaults[slot] + '"' + (note.empty() ? "" : "  (" + std::string(note) + ")") +
                  "\n";
    }
    footer += "\n" + ProcessHelp();
    footer +=
        "\n"
        "Step lines: run step error error_sum u_unbounded u output error_text output_text\n"
        "  (the stored doubles in shortest round-trip form, then the two display texts),\n"
        "  then noise where Noise is swept or not 0: the noise added to the output the\n"
        "  step's error was taken from, error = Setpoint - (y + noise)\n"
        "\n"
        "Summary columns (--summary, --sweep, --tune; a sweep or a tune puts the swept field\n"
        "texts in front):\n" +
        SummaryHelp() +
        "\n"
        "Exit status: 0 without errors, 1 when a run reported an error (or --plot-scale log\n"
        "refused a value, or --tune found no run with the metric), 2 for a usage error, 3 when\n"
        "the output or the picture could not be written (whatever the runs reported), 130 when\n"
        "interrupted.\n";
    return footer;
}
