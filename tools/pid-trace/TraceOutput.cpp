// SPDX-License-Identifier: MIT
#include "tools/pid-trace/TraceOutput.h"

#include "analysis/FieldInputs.h"
#include "text/NumberText.h"
#include "text/Utf8.h"
#include "tools/pid-trace/SummaryColumns.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Output goes out in pieces of this size (or after 100 ms), through a pipe of this size.
constexpr std::size_t kFlushBytes = 256 * 1024;
constexpr int kPipeBytes = 1024 * 1024;

// The shortest text that reads back to the same double, with `mark` for its decimal point.
void AppendRoundTrip(std::string& out, double value, std::string_view mark) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t point = mark == "." ? std::string_view::npos : text.find('.');
    if (point == std::string_view::npos) {
        out += text;
        return;
    }
    out += text.substr(0, point);
    out += mark;
    out += text.substr(point + 1);
}

void AppendCount(std::string& out, std::uint64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendHex(std::string& out, unsigned byte) {
    constexpr const char* kDigits = "0123456789abcdef";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
}

} // namespace

void AppendFigure(std::string& out, std::optional<double> value, std::string_view mark) {
    if (value) {
        AppendRoundTrip(out, *value, mark);
    } else {
        out += "NA";
    }
}

std::string StepHeader() {
    return "run\tstep\terror\terror_sum\tu_unbounded\tu\toutput\terror_text\toutput_text\n";
}

void AppendStepLine(std::string& out, std::uint64_t run, const StepRecord& r, char32_t separator,
                    std::string_view mark) {
    AppendCount(out, run);
    out += '\t';
    AppendCount(out, static_cast<std::uint64_t>(r.Step));
    for (const double value :
         {r.Error, r.ErrorSum, r.UnboundedOutput, r.RegulatorOutput, r.ProcessOutput}) {
        out += '\t';
        AppendRoundTrip(out, value, mark);
    }
    out += '\t';
    out += FormatNumber(r.Error, separator);
    out += '\t';
    out += FormatNumber(r.ProcessOutput, separator);
    out += '\n';
}

std::string SummaryHeader(const std::vector<SweepAxis>& axes) {
    std::string header;
    for (const SweepAxis& axis : axes) {
        header += InputName(axis.Input);
        header += '\t';
    }
    for (std::size_t column = 0; column < SummaryColumnCount(); ++column) {
        header += column == 0 ? "" : "\t";
        header += SummaryColumnName(column);
    }
    header += '\n';
    return header;
}

void AppendSummaryLine(std::string& out, std::string_view swept, std::uint64_t run,
                       const RunReport& report, std::string_view mark) {
    const RunMetrics& m = report.Metrics;
    out += swept;
    AppendCount(out, run);
    for (const int count : {m.Steps, m.Stopped ? 1 : 0}) {
        out += '\t';
        AppendCount(out, static_cast<std::uint64_t>(count));
    }
    for (const std::optional<double> value :
         {std::optional(m.Iae), std::optional(m.Ise), std::optional(m.Itae), m.RiseTime, m.PeakTime,
          std::optional(m.Overshoot), m.OvershootPct, m.SettlingTime, m.SteadyStateError}) {
        out += '\t';
        AppendFigure(out, value, mark);
    }
    for (const int count : {m.SaturatedSteps, m.BandSteps}) {
        out += '\t';
        AppendCount(out, static_cast<std::uint64_t>(count));
    }
    out += '\t';
    AppendFigure(out, m.FinalError, mark);
    out += '\t';
    out += report.OutputText;
    out += '\n';
}

DescriptorWriter::DescriptorWriter(int descriptor) : descriptor_(descriptor) {
    // A sweep writes tens of megabytes; through a pipe of the default 64 KiB the writer and the
    // reader take turns at every buffer. A larger one, where the system gives it, lets them
    // overlap.
    struct stat status {};
    if (::fstat(descriptor_, &status) == 0 && S_ISFIFO(status.st_mode)) {
        ::fcntl(descriptor_, F_SETPIPE_SZ, kPipeBytes);
    }
}

bool DescriptorWriter::Write(std::string_view text) {
    if (error_ != 0) {
        return false;
    }
    pending_.append(text);
    const auto now = std::chrono::steady_clock::now();
    if (pending_.size() >= kFlushBytes || now - flushed_ >= std::chrono::milliseconds(100)) {
        flushed_ = now;
        return Flush();
    }
    return true;
}

bool DescriptorWriter::Flush() {
    std::string_view text = pending_;
    while (!text.empty() && error_ == 0) {
        const ssize_t written = ::write(descriptor_, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error_ = errno;
            break;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    pending_.clear();
    return error_ == 0;
}

std::string EscapeForTerminal(std::string_view text) {
    std::string shown;
    while (!text.empty()) {
        const std::optional<DecodedCharacter> decoded = DecodeFirstCharacter(text);
        if (!decoded) {
            AppendHex(shown, static_cast<unsigned char>(text.front()));
            text.remove_prefix(1);
            continue;
        }
        const char32_t c = decoded->Character;
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        if (control) {
            AppendHex(shown, static_cast<unsigned>(c));
        } else {
            shown.append(text.substr(0, decoded->Length));
        }
        text.remove_prefix(decoded->Length);
    }
    return shown;
}
