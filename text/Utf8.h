// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 of single Unicode scalar values, as the number texts and the command line need it.

std::string EncodeUtf8(char32_t character);

struct DecodedCharacter {
    char32_t Character;
    std::size_t Length; // in bytes
};

// The character at the start of the text, when it starts with a well-formed, shortest-form
// encoding of a Unicode scalar value (no surrogate, nothing above U+10FFFF).
std::optional<DecodedCharacter> DecodeFirstCharacter(std::string_view text);

// The character the whole text encodes, when it is exactly one.
std::optional<char32_t> DecodeSingleCharacter(std::string_view text);
