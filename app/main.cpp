// SPDX-License-Identifier: MIT
#include "ui/window/Application.h"
#include "ui/window/DisplayConnection.h"
#include "ui/window/PID_regulator.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace {

// Answers a question about the program on standard output, or opens the window and runs it until
// it closes. main takes its steps in the order of what they need: the help and version texts
// first, then the stack limit, then the display, and only after these checks the Application and
// its form. Each step before that can end the process, with 0 for a text fully written and 1 for a
// failure.
constexpr std::string_view kUsage =
    "Usage: pid-regulator [OPTION]...\n"
    "Opens the window of a discrete PID regulator around the process y = 10*sin((i-u)/40):\n"
    "type the gains, press the start button and watch the transient on the chart.\n"
    "\n"
    "  -h, --help          print this help and exit\n"
    "      --version       print the version and exit\n"
    "\n"
    "The toolkit's standard options are taken as well, among them:\n"
    "  -platform NAME      the Qt platform plugin (xcb, wayland, offscreen, ...)\n"
    "  -display DISPLAY    the X display to open (default: $DISPLAY)\n"
    "  -style STYLE        a widget style in place of the Windows style the layout is drawn for\n"
    "\n"
    "The decimal separator follows LC_ALL, LC_NUMERIC or LANG. pid-trace(1) performs the same\n"
    "runs without a display.\n";

constexpr std::string_view kVersion = "pid-regulator " PID_VERSION "\n";

// The answer to --help, -h or --version, which needs no display; empty for every other command.
std::string_view InformationAsked(int argc, char** argv) {
    // The first match wins, so "--version --help" prints the version. Every argument is looked at,
    // even one meant as another option's value: "-style --help" prints the help.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            return kUsage;
        }
        if (argument == "--version") {
            return kVersion;
        }
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    if (const std::string_view information = InformationAsked(argc, argv); !information.empty()) {
        // fwrite may only fill the stream's buffer, so a full disk can first show at fflush; both
        // must succeed for exit code 0.
        const bool written =
            std::fwrite(information.data(), 1, information.size(), stdout) == information.size() &&
            std::fflush(stdout) == 0;
        return written ? 0 : 1;
    }
    if (!StackLimitSuffices()) {
        return 1;
    }
    // Without a display the toolkit would abort with advice to reinstall the program.
    if (const std::string problem = DisplayProblem(argc, argv); !problem.empty()) {
        std::fprintf(stderr, "pid-regulator: %s\n", problem.c_str());
        return 1;
    }
    Application application(argc, argv);
    // Declared after application, so it is destroyed before it on return.
    const std::unique_ptr<TForm1> window(CreateForm1());
    window->show();
    application.Run();
    return 0;
}
