// SPDX-License-Identifier: MIT
#pragma once

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

// The lines of the README between a generated section's two marker lines, which the section's
// test compares with what the program prints; nothing where the file or a marker is missing.
// The including target defines PID_SOURCE_DIR.
inline std::optional<std::string> ReadmeSection(std::string_view beginMarker,
                                                std::string_view endMarker) {
    std::ifstream file(PID_SOURCE_DIR "/README.md");
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream readme;
    readme << file.rdbuf();
    const std::string text = readme.str();
    const std::size_t begin = text.find(beginMarker);
    const std::size_t end = text.find(endMarker);
    if (begin == std::string::npos || end == std::string::npos || end < begin) {
        return std::nullopt;
    }
    const std::size_t from = begin + beginMarker.size();
    return text.substr(from, end - from);
}
