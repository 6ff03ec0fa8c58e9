// SPDX-License-Identifier: MIT
#include "analysis/ScenarioInputs.h"

#include "simulation/Exceptions.h"
#include "simulation/ExtendedFloat.h"
#include "text/NumberText.h"
#include "text/Utf8.h"

#include <cmath>
#include <optional>

namespace {

// Turns the field texts of a point into a checked Scenario, or throws an Exception with a message
// about the first problem met. ReadScenario wraps the texts in a ScenarioReader, which parses
// numbers and checks step counts, and passes it to the readers of the parameters, the dead time
// and the noise. The run's length is read first because later checks depend on it. The other half
// formats kProcesses as help text and as a Markdown table. The entries here must stand in the
// order of a process's Uses flags, as one index serves both.
constexpr std::array<FieldInput, kProcessParameterCount> kParameterInputs{
    FieldInput::Gain, FieldInput::TimeConstant, FieldInput::Damping, FieldInput::NaturalFrequency,
    FieldInput::DeadTime};

// The longest run: a million steps, 100000 s (more than a day) of the loop's time, whose
// traces still take only a few dozen megabytes.
constexpr int kMostSteps = 1000000;

// The noreturn attribute lets callers such as ReadKind end on a refusal without returning a value.
[[noreturn]] void Refuse(const std::string& message) {
    throw Exception(message);
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

std::string ProcessNames() {
    std::string names;
    for (const ProcessDescription& d : kProcesses) {
        names += names.empty() ? "" : " ";
        names += d.Name;
    }
    return names;
}

ProcessKind ReadKind(const std::string& text) {
    for (const ProcessDescription& d : kProcesses) {
        if (d.Name == text) {
            return d.Kind;
        }
    }
    Refuse("unknown process " + Quoted(text) + " (processes: " + ProcessNames() + ")");
}

// Holds the texts by reference, so they must outlive the reader. Numbers are not cached: each call
// to Number parses its text again.
class ScenarioReader {
public:
    ScenarioReader(const InputTexts& texts, char32_t separator)
        : texts_(texts), separator_(separator), defaults_(DefaultInputTexts()) {}

    const std::string& Text(FieldInput input) const { return texts_[Slot(input)]; }
    std::string Name(FieldInput input) const { return std::string(InputName(input)); }

    double Number(FieldInput input) const {
        std::optional<double> value;
        // A failure to parse or to store the number only leaves value empty, so that the message
        // below can name the field and show its text and the expected separator.
        try {
            value = StoreDouble(ParseNumber(Text(input), separator_));
        } catch (const Exception&) {
        }
        if (!value) {
            Refuse(Name(input) + " takes a number written with the decimal separator '" +
                   EncodeUtf8(separator_) + "', not " + Quoted(Text(input)));
        }
        return *value;
    }

    // A whole number of steps from `least` to `most`.
    int Step(FieldInput input, int least, int most) const {
        const double value = Number(input);
        // The first test is negated so that NaN is refused too, and the range is checked before
        // the cast to int. A value of 12.5 fails the last test, since its floor is 12.
        if (!(value >= least) || value > most || value != std::floor(value)) {
            Refuse(Name(input) + " takes a whole number of steps from " + std::to_string(least) +
                   " to " + std::to_string(most) + ", not " + Quoted(Text(input)));
        }
        return static_cast<int>(value);
    }

    // Compares the texts and not the numbers, so a default written with an extra zero counts as
    // changed.
    bool Changed(FieldInput input) const { return Text(input) != defaults_[Slot(input)]; }

    std::string Time(int steps) const {
        return FormatNumber(static_cast<double>(steps) / 10.0, separator_);
    }

private:
    const InputTexts& texts_;
    char32_t separator_;
    InputTexts defaults_;
};

// Each parameter the process uses within its range; the others left at their texts' defaults.
void ReadParameters(const ScenarioReader& r, ProcessSettings& p) {
    const ProcessDescription& d = DescriptionOf(p.Kind);
    for (std::size_t i = 0; i < kProcessParameterCount; ++i) {
        // A changed parameter that the process would ignore is refused, so a person does not take
        // it to have had an effect. DeadTime takes part in this check, but its value is read later
        // by ReadDeadTime.
        if (!d.Uses[i] && r.Changed(kParameterInputs[i])) {
            Refuse(r.Name(kParameterInputs[i]) + " is not a parameter of the process " +
                   std::string(d.Name));
        }
    }
    const auto positive = [&](FieldInput input) {
        const double value = r.Number(input);
        // The negated comparison refuses NaN as well as 0 and negative values.
        if (!(value > 0.0)) {
            Refuse(r.Name(input) + " must be greater than 0, not " + Quoted(r.Text(input)));
        }
        return value;
    };
    if (Uses(p.Kind, ProcessParameter::Gain)) {
        p.Gain = r.Number(FieldInput::Gain);
    }
    if (Uses(p.Kind, ProcessParameter::TimeConstant)) {
        p.TimeConstant = positive(FieldInput::TimeConstant);
    }
    if (Uses(p.Kind, ProcessParameter::NaturalFrequency)) {
        p.NaturalFrequency = positive(FieldInput::NaturalFrequency);
    }
    if (Uses(p.Kind, ProcessParameter::Damping)) {
        p.Damping = r.Number(FieldInput::Damping);
        if (!(p.Damping >= 0.0)) {
            Refuse("Damping must be 0 or more, not " + Quoted(r.Text(FieldInput::Damping)));
        }
    }
}

// The dead time as a whole number of steps: L must be the double nearest n / 10 for a whole n
// (the time the program gives n steps), and shorter than the run of `steps`.
void ReadDeadTime(const ScenarioReader& r, int steps, ProcessSettings& p) {
    const double l = r.Number(FieldInput::DeadTime);
    const std::string text = Quoted(r.Text(FieldInput::DeadTime));
    // A run of 100 steps allows at most 9.9 s; 10 s is refused. The bound also keeps the tenths
    // below within the range of an int.
    if (!(l >= 0.0) || l >= static_cast<double>(steps) / 10.0) {
        Refuse("DeadTime must be from 0 to " + r.Time(steps - 1) + " s, shorter than the run of " +
               r.Time(steps) + " s, not " + text);
    }
    const double tenths = std::floor(l * 10.0);
    const int below = static_cast<int>(tenths);
    // The product with 10 is rounded, so the neighbours are tried too and the division decides,
    // being the one that gives steps their time. For 5.6 the candidate 56 matches, as 56 / 10 is
    // the same double, and DelaySteps becomes 56.
    for (int n : {below - 1, below, below + 1}) {
        if (n >= 0 && static_cast<double>(n) / 10.0 == l) {
            p.DeadTime = l;
            p.DelaySteps = n;
            return;
        }
    }
    // For 0.25, below is 2 and the message offers 0.2 or 0.3. A value just under a tenth can round
    // up to it in the product, and then the step below is the lower choice.
    const int lower = static_cast<double>(below) / 10.0 < l ? below : below - 1;
    std::string nearest = r.Time(lower);
    // The upper suggestion must itself be shorter than the run: with 3 steps, 0.25 is answered
    // with 0.2 alone.
    if (lower + 1 < steps) {
        nearest += " or " + r.Time(lower + 1);
    }
    Refuse("DeadTime " + text + " is not a whole number of steps of " + r.Time(1) + " s: take " +
           nearest);
}

// A standard deviation of 0 or more and a seed from 0 to 2^53, every whole number a double holds.
void ReadNoise(const ScenarioReader& r, Scenario& s) {
    s.Noise = r.Number(FieldInput::Noise);
    if (!(s.Noise >= 0.0)) {
        Refuse("Noise must be 0 or more, not " + Quoted(r.Text(FieldInput::Noise)));
    }
    // Above 2^53 a double can no longer tell neighbouring whole numbers apart, so different seeds
    // could become one.
    constexpr double kMostSeed = 0x1p53;
    const double seed = r.Number(FieldInput::NoiseSeed);
    if (!(seed >= 0.0) || seed > kMostSeed || seed != std::floor(seed)) {
        Refuse("NoiseSeed takes a whole number from 0 to 9007199254740992, not " +
               Quoted(r.Text(FieldInput::NoiseSeed)));
    }
    s.NoiseSeed = static_cast<std::uint64_t>(seed);
}

// Fills lines greedily, breaking at spaces; width does not count the indent. The result ends with
// a newline, even for an empty text.
std::string Wrapped(std::string_view text, std::size_t width, const std::string& indent) {
    std::string out;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        end = end == std::string_view::npos ? text.size() : end;
        const std::string_view word = text.substr(at, end - at);
        // The test for an empty line lets a word longer than width stand on a line of its own,
        // without a blank line before it.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += indent + line + "\n";
            line.clear();
        }
        line += line.empty() ? "" : " ";
        line += word;
        at = end + 1;
    }
    return out + indent + line + "\n";
}

void AddProcessRow(std::string& help, const ProcessDescription& d) {
    const std::string indent(14, ' ');
    std::string name(d.Name);
    // Two spaces and a column of 12 line up with the indent of 14. A name may have at most 12
    // characters, because the subtraction is unsigned and would wrap.
    help += "  " + name + std::string(12 - name.size(), ' ') + std::string(d.Transfer) + "\n";
    help += indent + std::string(d.Equation) + "\n";
    if (d.Kind != ProcessKind::Sine) {
        // The width left after the indent is 65, which keeps the rows within 79 columns.
        help += Wrapped(d.Coefficients, 79 - indent.size(), indent);
    }
}

std::string UsedParameters(const ProcessDescription& d) {
    std::string names;
    for (std::size_t i = 0; i < kProcessParameterCount; ++i) {
        if (d.Uses[i]) {
            names += names.empty() ? "" : ", ";
            names += InputName(kParameterInputs[i]);
        }
    }
    // The dash fills the table cell of a process without parameters.
    return names.empty() ? "-" : names;
}

// Shared by the help text, which wraps it, and the Markdown, which prints it as one paragraph. It
// states the conventions of the equations in words, so a change to the time step, the rounding or
// the parameter ranges must be repeated here.
constexpr std::string_view kProcessPreface =
    "T = 1/10 s; y_k is the output after step k, y_0 the output the run starts from, and "
    "v_k = u_k + d_k the process input of step k + 1, stored as a double (d_k = Disturbance "
    "when k + 1 >= DisturbanceStep, else 0). Before the run the process rests: y_(-1) = y_0, every "
    "earlier input "
    "0. Each coefficient is its exact value rounded to nearest in extended precision, once per "
    "run; each step evaluates the equation in extended precision in the order written and "
    "rounds y to double once. K = Gain, tau = TimeConstant (s), zeta = Damping (0 or more), "
    "wn = NaturalFrequency (rad/s), L = DeadTime (s, a whole number of steps, shorter than the "
    "run).";

} // namespace

// The order of the reads decides which message appears when several fields are wrong.
Scenario ReadScenario(const InputTexts& texts, char32_t separator) {
    const ScenarioReader r(texts, separator);
    Scenario s;
    // The run's length first: the step counts and the dead time are checked against it.
    s.Steps = r.Step(FieldInput::Steps, 1, kMostSteps);
    s.Process.Kind = ReadKind(r.Text(FieldInput::Process));
    ReadParameters(r, s.Process);
    // Other processes keep the dead time and delay that ProcessSettings starts with.
    if (s.Process.Kind == ProcessKind::Fopdt) {
        ReadDeadTime(r, s.Steps, s.Process);
    }
    // Checked after the parameters, so a wrong parameter is reported before a process the build
    // cannot compute. The sine is exempt from the check.
    if (s.Process.Kind != ProcessKind::Sine && !CanComputeCoefficients()) {
        Refuse(std::string(kOnlyTheSine));
    }
    s.Disturbance = r.Number(FieldInput::Disturbance);
    // Both step numbers may be 0 but not exceed the run's length, so a step the run could never
    // reach is refused.
    s.DisturbanceStep = r.Step(FieldInput::DisturbanceStep, 0, s.Steps);
    s.SetpointStep = r.Step(FieldInput::SetpointStep, 0, s.Steps);
    // Read even when SetpointStep is 0, so an unreadable text is refused although the value would
    // not be used.
    s.Setpoint2 = r.Number(FieldInput::Setpoint2);
    ReadNoise(r, s);
    return s;
}

std::string ProcessHelp() {
    std::string help = "Processes (Process=NAME; its transfer function, the difference equation "
                       "a run\nevaluates and the equation's coefficients):\n";
    for (const ProcessDescription& d : kProcesses) {
        AddProcessRow(help, d);
    }
    return help + Wrapped(kProcessPreface, 77, "  ");
}

std::string ProcessMarkdown() {
    std::string table = "| Process | transfer function | difference equation | coefficients | "
                        "parameters |\n|---|---|---|---|---|\n";
    for (const ProcessDescription& d : kProcesses) {
        // The descriptions are inserted as they are, so a vertical bar in one would split its
        // cell.
        table += "| `" + std::string(d.Name) + "` | " + std::string(d.Transfer) + " | `" +
                 std::string(d.Equation) + "` | " + std::string(d.Coefficients) + " | " +
                 UsedParameters(d) + " |\n";
    }
    return table + "\n" + std::string(kProcessPreface) + "\n";
}
