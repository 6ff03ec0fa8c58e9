// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/Exceptions.h"

#include <QApplication>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

// The executable's file name without its folder, cut at the first dot, every character after the
// first in lower case: "C:/Apps/PID.EXE" gives "Pid".
QString ApplicationTitle(const QString& executablePath);

// The application object the window rests on: the Windows style and colours, the program's own
// event loop with its termination flag, the error report and the regional decimal symbol.
//
// The loop does not use QCoreApplication::exec()/quit(): quit() first closes every window and is
// dropped when one refuses, and once quit, every later modal loop returns at once, so an error
// report raised while a run finishes would never be seen.
class Application : public QApplication {
    Q_OBJECT
public:
    // Receives each error report; the default shows the modal message box.
    using Reporter = std::function<void(const QString& caption, const QString& text)>;

    // The window keeps the Windows style its layout is drawn for unless the toolkit's -style
    // option names another.
    Application(int& argc, char** argv);

    static Application& Instance();

    QString Title() const { return title_; }

    // Processes events, blocking while there are none, until the termination flag is set.
    void Run();
    // Sets the termination flag; from any thread, also while the loop blocks.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Dispatches every pending event, paints included, and returns.
    static void ProcessMessages();

    // The decimal separator of every number text the window parses or shows: the regional one,
    // read at start-up and again whenever the toolkit reports a locale change.
    char32_t DecimalSeparator() const { return decimalSeparator_; }
    void SetDecimalSeparator(char32_t separator);

    // The stack one run may take below the press that starts it, at its deepest: a paint that
    // loads glyphs for the first time (about 88 KiB with a long field, measured by the stack
    // reserve test), the report box for a long field, a paste into one.
    static constexpr std::uintptr_t kRunStackReserve = std::uintptr_t{112} << 10;

    // Whether the stack has room for one more nested run. Every press of the start button
    // during a run nests a run inside that run's wait; the nesting may take the stack the
    // process started with but what one more run needs.
    bool StackHasRoomForARun() const;

    void ShowException(const Exception& error);
    // An empty reporter restores the message box.
    void SetReporter(Reporter reporter);

signals:
    // The decimal separator was set or read again; what shows numbers follows it.
    void DecimalSeparatorChanged(char32_t separator);

protected:
    bool event(QEvent* event) override;

private:
    Application(int& argc, char** argv, bool styleNamed);

    QString title_;
    char32_t decimalSeparator_;
    std::atomic<bool> terminated_ = false;
    // Where the program's own stack use starts, and how far the nested runs may take it.
    std::uintptr_t stackBase_;
    std::uintptr_t nestingStackBudget_;
    Reporter reporter_;
};

// The least stack limit the program starts under: room for one run besides the start-up. The
// toolkit's start-up and first paint take about 90 KiB (most of it setting up the fonts), and
// crash without a word below that.
constexpr std::uintptr_t kLeastStackLimit = std::uintptr_t{128} << 10;

// Whether the process's stack limit is at least kLeastStackLimit; if not, says so in one line on
// standard error. Checked before the toolkit starts, which would crash without a word.
bool StackLimitSuffices();

// Every event handler of the window is entered through here, so that an error ends the handler,
// is reported, and the program goes on.
template <typename Handler> void HandleEvent(Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (const Exception& error) {
        Application::Instance().ShowException(error);
    }
}
