// SPDX-License-Identifier: MIT
#include "text/Utf8.h"

// Converts between code points and their UTF-8 bytes, one character at a time. Encoding picks the
// length from the size of the value and checks nothing else, so callers must pass a valid scalar
// value. Decoding is strict and yields nothing for malformed input, and the whole-text decoder
// builds on the first-character one.
std::string EncodeUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::optional<DecodedCharacter> DecodeFirstCharacter(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        return DecodedCharacter{lead, 1};
    }
    // Continuation bytes and the leads 0xC0, 0xC1 (always overlong) and above 0xF4 (beyond
    // U+10FFFF) never start a character.
    if (lead < 0xC2 || lead > 0xF4) {
        return std::nullopt;
    }
    const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (text.size() < length) {
        return std::nullopt;
    }
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. The bytes
    // C2 A0 give 2, then (2 << 6) | 0x20 = 0xA0.
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[k]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length: E0 80 AF decodes to 0x2F, below 0x800, and is refused as overlong.
    constexpr char32_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool overlong = code < kSmallestOfLength[length];
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF) {
        return std::nullopt;
    }
    return DecodedCharacter{code, length};
}

std::optional<char32_t> DecodeSingleCharacter(std::string_view text) {
    const auto first = DecodeFirstCharacter(text);
    if (!first || first->Length != text.size()) {
        return std::nullopt;
    }
    return first->Character;
}
