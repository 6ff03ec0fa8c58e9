// SPDX-License-Identifier: MIT
// pid-trace: performs regulator runs as the window would from start-up and prints every
// completed step as tab-separated values, for checking and exporting runs without a display.

#include "simulation/Exceptions.h"
#include "simulation/ExtendedFloat.h"
#include "simulation/RegulatorRun.h"
#include "ui/FieldTexts.h"
#include "ui/NumberText.h"
#include "ui/RegionalSeparator.h"
#include "ui/ReportText.h"
#include "ui/Utf8.h"

#include <charconv>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view kSynopsis = "pid-trace [--runs N] [--separator C] [NAME=TEXT ...]\n"
                                       "   or: pid-trace --help | --version\n";

constexpr std::string_view kInitialOutputName = "InitialOutput";

// The window's Edit5 starts with the same text as OutputBound's default.
std::string_view InitialOutputDefault() {
    for (const FieldText& f : kFieldTexts) {
        if (f.Field == RegulatorField::OutputBound) {
            return f.DefaultText;
        }
    }
    return {};
}

// Every option and every field with the text it starts with; help2man makes the manual page of it.
void PrintHelp(std::ostream& out) {
    out << "Usage: " << kSynopsis
        << "Performs regulator runs as the window would from start-up and prints every completed\n"
           "step as tab-separated values on standard output. Errors go to standard error as the\n"
           "window's error box would show them.\n"
           "\n"
           "Options:\n"
           "  --runs N       presses of the start button (default 1)\n"
           "  --separator C  decimal separator, one character (default: the regional one)\n"
           "  --help         print this help and exit\n"
           "  --version      print the version and exit\n"
           "\n"
           "Fields (NAME=TEXT; a field not given keeps the default text shown):\n";
    for (const FieldText& f : kFieldTexts) {
        out << "  " << f.Name << std::string(15 - f.Name.size(), ' ') << '"' << f.DefaultText
            << "\"\n";
    }
    out << "  " << kInitialOutputName << "  \"" << InitialOutputDefault() << '"'
        << "  (the process output before the first run)\n"
           "\n"
           "Exit status: 0 without errors, 1 when anything was reported, 2 for a usage error.\n";
}

std::string RoundTrip(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The window as seen from a run: fields from the command line, displays and chart invisible.
class TraceHost final : public RegulatorHost, public StepObserver {
public:
    TraceHost(std::map<RegulatorField, std::string> fields, char32_t separator)
        : fields_(std::move(fields)), separator_(separator) {}

    void SetRun(int run) { run_ = run; }

    long double ReadField(RegulatorField field) override {
        return ParseNumber(fields_.at(field), separator_);
    }
    void ShowError(double) override {}
    void ShowOutput(double) override {}
    void ClearSeries(SeriesIndex) override {}
    void ShowTrace(SeriesIndex, const TraceBuffer&) override {}
    void Delay(int) override {}

    void StepCompleted(const StepRecord& r) override {
        std::cout << run_ << '\t' << r.Step << '\t' << RoundTrip(r.Error) << '\t'
                  << RoundTrip(r.ErrorSum) << '\t' << RoundTrip(r.UnboundedOutput) << '\t'
                  << RoundTrip(r.RegulatorOutput) << '\t' << RoundTrip(r.ProcessOutput) << '\t'
                  << FormatNumber(r.Error, separator_) << '\t'
                  << FormatNumber(r.ProcessOutput, separator_) << '\n';
    }

private:
    std::map<RegulatorField, std::string> fields_;
    char32_t separator_;
    int run_ = 0;
};

int UsageError(std::string_view problem) {
    std::cerr << "pid-trace: " << problem << '\n'
              << "usage: " << kSynopsis << "Try 'pid-trace --help' for the options and fields.\n";
    return 2;
}

void Report(const Exception& error, bool& reported) {
    std::cerr << ReportText(error.Message()) << '\n';
    reported = true;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 1;
    std::optional<char32_t> separator;
    std::map<RegulatorField, std::string> fields;
    for (const FieldText& f : kFieldTexts) {
        fields[f.Field] = f.DefaultText;
    }
    std::string initialOutput(InitialOutputDefault());

    for (int a = 1; a < argc; ++a) {
        const std::string_view arg = argv[a];
        if (arg == "--help") {
            PrintHelp(std::cout);
            return std::cout.flush() ? 0 : 1;
        }
        if (arg == "--version") {
            std::cout << "pid-trace " PID_VERSION "\n";
            return std::cout.flush() ? 0 : 1;
        }
        if (arg == "--runs" || arg == "--separator") {
            if (a + 1 == argc) {
                return UsageError(std::string(arg) + " needs a value");
            }
            const std::string_view value = argv[++a];
            if (arg == "--runs") {
                const auto [end, ec] =
                    std::from_chars(value.data(), value.data() + value.size(), runs);
                if (ec != std::errc() || end != value.data() + value.size() || runs < 0) {
                    return UsageError("--runs takes a count of 0 or more");
                }
            } else if (!(separator = DecodeSingleCharacter(value))) {
                return UsageError("--separator takes exactly one character");
            }
            continue;
        }
        const std::size_t eq = arg.find('=');
        const std::string_view name = arg.substr(0, eq);
        if (eq == std::string_view::npos) {
            return UsageError("unknown argument " + std::string(arg));
        }
        const std::string text(arg.substr(eq + 1));
        if (name == kInitialOutputName) {
            initialOutput = text;
            continue;
        }
        bool known = false;
        for (const FieldText& f : kFieldTexts) {
            if (f.Name == name) {
                fields[f.Field] = text;
                known = true;
            }
        }
        if (!known) {
            return UsageError("unknown field " + std::string(name));
        }
    }

    const char32_t decimalSeparator = separator.value_or(RegionalDecimalSeparator());
    bool reported = false;
    SimulationState state;
    state.Reset();
    try {
        state.ProcessOutput = StoreDouble(ParseNumber(initialOutput, decimalSeparator));
    } catch (const Exception& error) {
        Report(error, reported);
    }

    TraceHost host(std::move(fields), decimalSeparator);
    std::cout << "run\tstep\terror\terror_sum\tu_unbounded\tu\toutput\terror_text\toutput_text\n";
    for (int run = 1; run <= runs; ++run) {
        host.SetRun(run);
        try {
            RunRegulator(state, host, &host);
        } catch (const Exception& error) {
            std::cout.flush();
            Report(error, reported);
        }
    }
    return reported ? 1 : 0;
}
