// SPDX-License-Identifier: MIT
#include "tools/pid-trace/ErrorStream.h"

#include <cmath>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

// Emscripten's C library takes every standard stream for a terminal; Node knows which are.
EM_JS(int, NodeIsTerminal, (int descriptor), { return require("tty").isatty(descriptor) ? 1 : 0; });
#endif

namespace {

// The carriage return goes to the start of the line and the escape sequence erases from there to
// its end, so a short progress line leaves no tail of a longer one before it.
constexpr std::string_view kWipeLine = "\r\x1b[K";

bool IsTerminal(int descriptor) {
#if defined(__EMSCRIPTEN__)
    return NodeIsTerminal(descriptor) == 1;
#else
    return isatty(descriptor) == 1;
#endif
}

bool SameTerminal(int descriptor, int other) {
    struct stat one {};
    struct stat two {};
    // Comparing device numbers finds one terminal even behind two separately opened descriptors.
    // If either fstat fails, the two count as different.
    return IsTerminal(descriptor) && IsTerminal(other) && fstat(descriptor, &one) == 0 &&
           fstat(other, &two) == 0 && one.st_rdev == two.st_rdev;
}

} // namespace

// showsProgress_ reads terminal_, which is set by then because the class declares it first.
ErrorStream::ErrorStream()
    : terminal_(IsTerminal(STDERR_FILENO)),
      showsProgress_(terminal_ && !SameTerminal(STDOUT_FILENO, STDERR_FILENO)),
      writer_(STDERR_FILENO) {}

std::string ErrorStream::Shown(std::string_view message) const {
    return terminal_ ? EscapeForTerminal(message) : std::string(message);
}

void ErrorStream::Report(std::string_view message) {
    Write(Shown(message) + '\n');
}

void ErrorStream::Write(std::string_view lines) {
    // A progress line ends without a newline, so without this the text would run on from it.
    WipeProgress();
    writer_.Write(lines);
    writer_.Flush();
}

void ErrorStream::Progress(std::string_view line) {
    writer_.Write(kWipeLine);
    writer_.Write(line);
    writer_.Flush();
    progressShown_ = true;
}

void ErrorStream::WipeProgress() {
    if (progressShown_) {
        writer_.Write(kWipeLine);
        writer_.Flush();
        progressShown_ = false;
    }
}

void ProgressLine::Update(std::uint64_t done) {
    const auto now = Clock::now();
    // The last update, with done equal to total_, passes however soon it comes.
    if (now - shown_ < std::chrono::milliseconds(200) && done != total_) {
        return;
    }
    shown_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
    // With 50 of 200 points done after 10 s, the rate is 5 points/s and 150 / 5 gives 30 s left.
    // The difference is unsigned, so done must not exceed total_.
    const double left = rate > 0 ? static_cast<double>(total_ - done) / rate : 0.0;
    errors_.Progress(std::to_string(done) + "/" + std::to_string(total_) + " points, " +
                     std::to_string(std::llround(rate)) + " points/s, " +
                     std::to_string(std::llround(left)) + " s left");
}
