// SPDX-License-Identifier: MIT
#include "ui/window/Application.h"

#include "text/RegionalSeparator.h"
#include "text/ReportText.h"
#include "ui/look/ProgramLook.h"
#include "ui/window/ReportBox.h"
#include "ui/window/WindowAccessibility.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QStyleFactory>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include <string_view>

namespace {

void ShowErrorBox(const QString& caption, const QString& text) {
    ReportBox box(caption, text);
    box.exec();
}

// The stack the process may use, read once at start-up; an unlimited stack counts as 64 MiB.
std::uintptr_t StackLimit() {
    constexpr std::uintptr_t unlimitedAs = std::uintptr_t{64} << 20;
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return unlimitedAs;
    }
    return static_cast<std::uintptr_t>(limit.rlim_cur);
}

std::uintptr_t StackPosition(const void* frame) {
    return reinterpret_cast<std::uintptr_t>(frame);
}

// Whether the toolkit's -style option is given (-style NAME, -style=NAME, with one dash or two);
// read before the toolkit takes its options out of the command line.
bool StyleNamed(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.starts_with("--")) {
            argument.remove_prefix(1);
        }
        if (argument == "-style" || argument.starts_with("-style=")) {
            return true;
        }
    }
    return false;
}

// What lies on the stack above the base before the program's own use starts: the environment
// strings sit at its top.
std::uintptr_t StackAbove(std::uintptr_t base, std::uintptr_t limit) {
    std::uintptr_t top = base;
    for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable) {
        const std::uintptr_t end = StackPosition(*variable) + std::strlen(*variable) + 1;
        if (end > top && end - base < limit) {
            top = end;
        }
    }
    return top - base;
}

// The stack the nested runs may take below the base.
std::uintptr_t NestingBudget(std::uintptr_t base) {
    const std::uintptr_t limit = StackLimit();
    const std::uintptr_t taken = StackAbove(base, limit) + Application::kRunStackReserve;
    return limit > taken ? limit - taken : 0;
}

} // namespace

QString ApplicationTitle(const QString& executablePath) {
    const QString name = QFileInfo(executablePath).fileName();
    const QString stem = name.left(name.indexOf(QLatin1Char('.')));
    if (stem.isEmpty()) {
        return stem;
    }
    return stem.left(1) + stem.mid(1).toLower();
}

Application::Application(int& argc, char** argv)
    : Application(argc, argv, StyleNamed(argc, argv)) {}

Application::Application(int& argc, char** argv, bool styleNamed)
    // The title takes the name the program was started by, a link's name included, not the
    // resolved executable.
    : QApplication(argc, argv),
      title_(ApplicationTitle(argc > 0 ? QString::fromLocal8Bit(argv[0]) : applicationFilePath())),
      decimalSeparator_(RegionalDecimalSeparator()),
      stackBase_(StackPosition(__builtin_frame_address(0))),
      nestingStackBudget_(NestingBudget(stackBase_)), reporter_(ShowErrorBox) {
    InstallFontStandIns();
    InstallWindowAccessibility();
    if (!styleNamed) {
        setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    }
    setPalette(WindowPalette());
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    // Closing is the termination flag's business; a dismissed error report before the window
    // exists must not end the program either.
    setQuitOnLastWindowClosed(false);
}

Application& Application::Instance() {
    return *static_cast<Application*>(QCoreApplication::instance());
}

void Application::Run() {
    while (!terminated_) {
        processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void Application::Terminate() {
    terminated_ = true;
    // The flag may be set by something other than an event, or on another thread; the blocked
    // loop must still see it.
    if (QAbstractEventDispatcher* dispatcher = eventDispatcher()) {
        dispatcher->wakeUp();
    }
}

void Application::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Application::SetDecimalSeparator(char32_t separator) {
    decimalSeparator_ = separator;
    emit DecimalSeparatorChanged(separator);
}

bool StackLimitSuffices() {
    const std::uintptr_t limit = StackLimit();
    if (limit >= kLeastStackLimit) {
        return true;
    }
    std::fprintf(stderr,
                 "pid-regulator: the stack limit (%ju KiB) is too small; at least %ju KiB are "
                 "needed\n",
                 static_cast<std::uintmax_t>(limit >> 10),
                 static_cast<std::uintmax_t>(kLeastStackLimit >> 10));
    return false;
}

bool Application::StackHasRoomForARun() const {
    // The stack grows downwards on every platform the program is built for.
    const std::uintptr_t here = StackPosition(__builtin_frame_address(0));
    return here > stackBase_ || stackBase_ - here < nestingStackBudget_;
}

void Application::ShowException(const Exception& error) {
    reporter_(title_, QString::fromUtf8(ReportText(error.Message())));
}

void Application::SetReporter(Reporter reporter) {
    reporter_ = reporter ? std::move(reporter) : Reporter(ShowErrorBox);
}

bool Application::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Quit:
        // A quit request only records that the program is to end; the loop ends it.
        Terminate();
        return true;
    case QEvent::LocaleChange:
        SetDecimalSeparator(RegionalDecimalSeparator());
        break;
    default:
        break;
    }
    return QApplication::event(event);
}
