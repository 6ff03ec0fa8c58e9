// SPDX-License-Identifier: MIT
#pragma once

#include "analysis/TraceLines.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Writes to a file descriptor in blocks: what is written goes out within 64 KiB or a tenth of a
// second, so a reader sees a slow sweep grow and a failed write is noticed promptly.
class DescriptorWriter {
public:
    explicit DescriptorWriter(int descriptor);
    ~DescriptorWriter() { Flush(); }
    DescriptorWriter(const DescriptorWriter&) = delete;
    DescriptorWriter& operator=(const DescriptorWriter&) = delete;

    // False once a write has failed; Error() then tells why.
    bool Write(std::string_view text);
    bool Flush();
    int Error() const { return error_; }

private:
    int descriptor_;
    int error_ = 0;
    std::string pending_;
    std::chrono::steady_clock::time_point flushed_ = std::chrono::steady_clock::now();
};

// The text as a terminal should show it: control characters (line breaks included) and bytes
// that are no UTF-8 as escapes such as \x1b, so a field text cannot send commands to the
// terminal. Printable characters, UTF-8 included, stay as they are.
std::string EscapeForTerminal(std::string_view text);
