// SPDX-License-Identifier: MIT
// The stack a run takes below the press that starts it, at its deepest: measured by painting the
// stack below with a pattern and finding the deepest byte the run changed. Each run paints the
// window for the first time, the deepest paint there is (every glyph loaded anew).
#include "tests/support/WindowTestSupport.h"

#include "ui/window/TEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <alloca.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Far more than a run takes; well inside the stack a test runs with.
constexpr std::size_t kProbedBytes = std::size_t{1} << 20;
constexpr unsigned char kPattern = 0xA5;

[[gnu::noinline, gnu::no_sanitize_address]] void PaintStackBelow() {
    auto* region = static_cast<unsigned char*>(alloca(kProbedBytes));
    std::memset(region, kPattern, kProbedBytes);
    asm volatile("" : : "r"(region) : "memory");
}

// The bytes below `top` that the work wrote to.
template <typename Work>
[[gnu::noinline, gnu::no_sanitize_address]] std::size_t StackUsedBy(Work&& work) {
    const auto* top = static_cast<const unsigned char*>(__builtin_frame_address(0));
    PaintStackBelow();
    work();
    const unsigned char* deepest = top - kProbedBytes + 256;
    while (deepest < top && *deepest == kPattern)
        ++deepest;
    return static_cast<std::size_t>(top - deepest);
}

QString LongFieldText() {
    return QString(200'000, u'x');
}

} // namespace

class StackReserveTest : public QObject {
    Q_OBJECT

private slots:
    // The run's first wait takes a paste of a long text into Kp and repaints the whole window.
    void aRunPastingIntoALongFieldFitsTheReserve() {
        const std::unique_ptr<TForm1> form = StartWindow(U',');
        form->show();
        FastTicks ticks;
        ReportLog log;
        QGuiApplication::clipboard()->setText(LongFieldText());
        bool pasted = false;
        ticks.Hook = [&] {
            if (!pasted) {
                pasted = true;
                form->Edit1->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(form->Edit1, Qt::Key_V, Qt::ControlModifier);
                QTest::keyClick(form->Edit1, Qt::Key_Home);
                form->grab();
            }
            Application::ProcessMessages();
        };
        const std::size_t used = StackUsedBy([&] { form->Button1->click(); });
        QVERIFY(pasted);
        QVERIFY(form->Edit1->text() == LongFieldText());
        Report(used);
    }

    // A run that stops at a long field shows the report box, which paints its message.
    void aRunReportingALongFieldFitsTheReserve() {
        const std::unique_ptr<TForm1> form = StartWindow(U',');
        form->show();
        form->Edit1->setText(LongFieldText());
        bool shown = false;
        const auto closeTheReport = [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = true;
                box->grab();
                box->accept();
            }
        };
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, closeTheReport);
        closer.start(50);
        const std::size_t used = StackUsedBy([&] { form->Button1->click(); });
        QVERIFY(shown);
        Report(used);
    }

private:
    static void Report(std::size_t used) {
        qInfo("%zu bytes of stack used, %llu reserved", used,
              static_cast<unsigned long long>(Application::kRunStackReserve));
        QVERIFY(used < Application::kRunStackReserve);
    }
};

PID_WINDOW_TEST_MAIN(StackReserveTest)
#include "StackReserveTest.moc"
