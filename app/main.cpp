// SPDX-License-Identifier: MIT
#include "ui/window/Application.h"
#include "ui/window/PID_regulator.h"

#include <QtGlobal>

#include <cstdio>
#include <memory>
#include <string_view>

namespace {

// Whether a display or another platform plugin is named, by the environment or by the toolkit's
// own options. Without one the toolkit would abort with advice to reinstall the program.
bool DisplayChosen(int argc, char** argv) {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(variable)) {
            return true;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "-platform" || option == "-display") {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (!DisplayChosen(argc, argv)) {
        std::fputs("pid-regulator: needs a graphical display (DISPLAY is not set)\n", stderr);
        return 1;
    }
    if (!StackLimitSuffices()) {
        return 1;
    }
    Application application(argc, argv);
    const std::unique_ptr<TForm1> window(CreateForm1());
    window->show();
    application.Run();
    return 0;
}
