// SPDX-License-Identifier: MIT
#pragma once

#include "tools/pid-trace/TraceOutput.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

// Standard error as a person reads it: escaped on a terminal, byte-exact elsewhere, with the
// progress line (terminals only) wiped before anything else is written.
class ErrorStream {
public:
    ErrorStream();

    // Whether a progress line may show: on a terminal, unless standard output writes its lines
    // to the same terminal, where the progress line would break into them.
    bool ShowsProgress() const { return showsProgress_; }
    // A message as this stream shows it: with control characters escaped on a terminal.
    std::string Shown(std::string_view message) const;

    // One message, which may quote the user's texts, as a line.
    void Report(std::string_view message);
    // Whole lines fit to show already (see ShownReport).
    void Write(std::string_view lines);
    void Progress(std::string_view line);
    void WipeProgress();

private:
    bool terminal_;
    bool showsProgress_;
    bool progressShown_ = false;
    DescriptorWriter writer_;
};

// Points done, total, rate and time left, at most a few times a second.
class ProgressLine {
public:
    ProgressLine(ErrorStream& errors, std::uint64_t total) : errors_(errors), total_(total) {}

    void Update(std::uint64_t done);

private:
    using Clock = std::chrono::steady_clock;
    ErrorStream& errors_;
    std::uint64_t total_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point shown_{};
};
