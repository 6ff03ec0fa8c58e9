// SPDX-License-Identifier: MIT
// pid-explorer: the regulator's transient under sliders, for finding good gains by hand.
#include "text/RegionalSeparator.h"
#include "ui/explorer/ExplorerWindow.h"
#include "ui/look/ProgramLanguage.h"
#include "ui/look/ProgramLook.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QStandardPaths>
#include <QtGlobal>

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr const char* kUsage =
    "Usage: pid-explorer [--help] [--version]\n"
    "\n"
    "Shows the transient of the PID regulator of pid-regulator for the gains under the sliders,\n"
    "live: each change performs a fresh start-up with the field texts and the chosen number of\n"
    "presses of the start button, exactly as pid-regulator and pid-trace compute them. Pinned\n"
    "curves keep earlier gains on the chart for comparison.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Number texts follow the regional decimal separator (LC_ALL, LC_NUMERIC, LANG).\n";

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

// --help and --version answer without a display; anything else is the toolkit's to read.
int AnswerOption(std::string_view option) {
    if (option == "--help" || option == "-h") {
        return std::fputs(kUsage, stdout) < 0 || std::fflush(stdout) != 0 ? 1 : 0;
    }
    if (option == "--version") {
        return std::puts("pid-explorer " PID_VERSION) < 0 || std::fflush(stdout) != 0 ? 1 : 0;
    }
    std::fprintf(stderr, "pid-explorer: unknown option '%.*s'\n%s", static_cast<int>(option.size()),
                 option.data(), "Usage: pid-explorer [--help] [--version]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strncmp(argv[1], "--", 2) == 0) {
        return AnswerOption(argv[1]);
    }
    if (!DisplayChosen(argc, argv)) {
        std::fputs("pid-explorer: needs a graphical display (DISPLAY is not set)\n", stderr);
        return 1;
    }
    QApplication application(argc, argv);
    InstallFontStandIns();
    QApplication::setPalette(WindowPalette());
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    QApplication::setFont(font);
    InstallUserTranslation();
    InstallToolkitTranslation();
    // In the user's configuration folder ($XDG_CONFIG_HOME, by default ~/.config), where
    // QSettings keeps the files of its INI format; only the explorer itself opens it.
    const QString settingsPath =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .filePath(QStringLiteral("pid-regulator/pid-explorer.ini"));
    ExplorerWindow window(RegionalDecimalSeparator(), settingsPath);
    window.show();
    return QApplication::exec();
}
