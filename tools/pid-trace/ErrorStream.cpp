// SPDX-License-Identifier: MIT
#include "tools/pid-trace/ErrorStream.h"

#include <cmath>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes messages and a self-overwriting progress line to standard error. A message first wipes
// any progress line on display, so the two never share a line, and every write is flushed at once.
constexpr std::string_view kWipeLine = "\r\x1b[K";

// Comparing device numbers recognises one terminal even when the two descriptors were opened
// separately.
bool SameTerminal(int descriptor, int other) {
    struct stat one {};
    struct stat two {};
    return isatty(descriptor) == 1 && isatty(other) == 1 && fstat(descriptor, &one) == 0 &&
           fstat(other, &two) == 0 && one.st_rdev == two.st_rdev;
}

} // namespace

// The initializer of showsProgress_ reads terminal_, so terminal_ must be declared before it in
// the class.
ErrorStream::ErrorStream()
    : terminal_(isatty(STDERR_FILENO) == 1),
      showsProgress_(terminal_ && !SameTerminal(STDOUT_FILENO, STDERR_FILENO)),
      writer_(STDERR_FILENO) {}

std::string ErrorStream::Shown(std::string_view message) const {
    return terminal_ ? EscapeForTerminal(message) : std::string(message);
}

void ErrorStream::Report(std::string_view message) {
    Write(Shown(message) + '\n');
}

void ErrorStream::Write(std::string_view lines) {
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

// Redraws at most every 200 ms, except that the last point is always shown. done must not exceed
// total_, as the difference is unsigned.
void ProgressLine::Update(std::uint64_t done) {
    const auto now = Clock::now();
    if (now - shown_ < std::chrono::milliseconds(200) && done != total_) {
        return;
    }
    shown_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
    // With 50 of 200 points done in 2 s, the rate is 25 and 150 / 25 = 6 s are left.
    const double left = rate > 0 ? static_cast<double>(total_ - done) / rate : 0.0;
    errors_.Progress(std::to_string(done) + "/" + std::to_string(total_) + " points, " +
                     std::to_string(std::llround(rate)) + " points/s, " +
                     std::to_string(std::llround(left)) + " s left");
}
