#pragma once

#include "Application.h"
#include "Delay.h"
#include "NumberText.h"
#include "PID_regulator.h"

#include <QStringList>
#include <QTest>

#include <cstdint>
#include <functional>
#include <memory>

// Qt Test's own main would create a plain QApplication; the window needs the program's.
#define PID_WINDOW_TEST_MAIN(TestClass)                                                            \
    int main(int argc, char** argv) {                                                              \
        Application application(argc, argv);                                                       \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

// Collects error reports instead of showing the box, for as long as it lives.
class ReportLog {
public:
    ReportLog() {
        Application::Instance().SetReporter([this](const QString& caption, const QString& text) {
            Captions.append(caption);
            Texts.append(text);
            if (OnReport) {
                OnReport();
            }
        });
    }
    ~ReportLog() { Application::Instance().SetReporter({}); }
    ReportLog(const ReportLog&) = delete;
    ReportLog& operator=(const ReportLog&) = delete;

    QStringList Captions;
    QStringList Texts;
    std::function<void()> OnReport;
};

// A tick count that advances by one millisecond at every reading, so that each Delay(1) of a run
// is one pass of event processing; Hook, when set, replaces the processing of that pass.
class FastTicks {
public:
    FastTicks() {
        SetTickSource([this] { return ++Tick; });
        SetEventProcessing([this] {
            if (Hook) {
                Hook();
            } else {
                Application::ProcessMessages();
            }
        });
    }
    ~FastTicks() {
        SetTickSource({});
        SetEventProcessing({});
    }
    FastTicks(const FastTicks&) = delete;
    FastTicks& operator=(const FastTicks&) = delete;

    std::uint32_t Tick = 0;
    std::function<void()> Hook;
};

// The window as the program starts it: state at zero, then created under the given separator.
inline std::unique_ptr<TForm1> StartWindow(char32_t separator) {
    Simulation = SimulationState{};
    SetDecimalSeparator(separator);
    return std::unique_ptr<TForm1>(CreateForm1());
}
