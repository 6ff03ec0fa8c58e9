// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The pieces of the JSON the page reads: the engine hands it texts and numbers in this form, so
// the page parses one object per call instead of crossing into WebAssembly for every figure.

// A string literal, with every character the format requires escaped.
void AppendJsonString(std::string& out, std::string_view text);
// A double as the shortest text that reads back to it; null for infinities and NaN, which
// JSON has no form for.
void AppendJsonNumber(std::string& out, double value);
// A string literal, or null when there is none.
void AppendJsonOptional(std::string& out, const std::optional<std::string>& text);
