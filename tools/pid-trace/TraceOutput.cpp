// SPDX-License-Identifier: MIT
#include "tools/pid-trace/TraceOutput.h"

#include "text/Utf8.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Output goes out in pieces of this size (or after 100 ms), through a pipe of this size.
constexpr std::size_t kFlushBytes = 256 * 1024;
// Room for four blocks of kFlushBytes, so the writer can be several blocks ahead of the reader.
constexpr int kPipeBytes = 1024 * 1024;

// Takes a value below 256, as the upper half indexes 16 digits: 0x1b gives 1 and 11, written as
// \x1b.
void AppendHex(std::string& out, unsigned byte) {
    constexpr const char* kDigits = "0123456789abcdef";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
}

} // namespace

DescriptorWriter::DescriptorWriter(int descriptor) : descriptor_(descriptor) {
    // A sweep writes tens of megabytes; through a pipe of the default 64 KiB the writer and the
    // reader take turns at every buffer. A larger one, where the system gives it, lets them
    // overlap.
    struct stat status {};
    // The result of the resize is ignored: if the system refuses, the pipe keeps its size and
    // output still works. Files and terminals are left alone.
    if (::fstat(descriptor_, &status) == 0 && S_ISFIFO(status.st_mode)) {
        ::fcntl(descriptor_, F_SETPIPE_SZ, kPipeBytes);
    }
}

bool DescriptorWriter::Write(std::string_view text) {
    // The first failure is final: later text is dropped instead of piling up in memory.
    if (error_ != 0) {
        return false;
    }
    pending_.append(text);
    const auto now = std::chrono::steady_clock::now();
    // The age is looked at only when something is written, so a caller that pauses and wants its
    // text out has to call Flush.
    if (pending_.size() >= kFlushBytes || now - flushed_ >= std::chrono::milliseconds(100)) {
        flushed_ = now;
        return Flush();
    }
    return true;
}

// Writes everything pending, continuing after a partial write or an interrupting signal. The view
// points into pending_, which must not change until the loop is done. Pending text is cleared
// after a failure too, and every later call then returns false.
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
            // Skips only the one bad byte, so valid characters right after it are still
            // recognised.
            text.remove_prefix(1);
            continue;
        }
        const char32_t c = decoded->Character;
        // Covers the C0 controls, DEL and the C1 controls. A C1 control takes two bytes in UTF-8
        // but is shown as one escape of its code point, U+009B as \x9b.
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
