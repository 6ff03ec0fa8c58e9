// SPDX-License-Identifier: MIT
#pragma once

#include "analysis/PointSession.h"
#include "analysis/SweepGrid.h"
#include "simulation/RegulatorRun.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The lines pid-trace prints, tab-separated. The stored doubles and the metrics are written in
// the shortest form that reads back to the same double, with `mark` as the decimal mark: a
// point, as programs read numbers, or the decimal separator (--numbers regional), as a
// spreadsheet under the regional settings reads them.

std::string StepHeader();
void AppendStepLine(std::string& out, std::uint64_t run, const StepRecord& step, char32_t separator,
                    std::string_view mark = ".");

// A figure in the shortest form that reads back to the same double, or NA when it has none.
void AppendFigure(std::string& out, std::optional<double> value, std::string_view mark = ".");

// The swept inputs' names, then the summary columns.
std::string SummaryHeader(const std::vector<SweepAxis>& axes);
// `swept` holds the swept texts of the point, each followed by a tab.
void AppendSummaryLine(std::string& out, std::string_view swept, std::uint64_t run,
                       const RunReport& report, std::string_view mark = ".");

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
