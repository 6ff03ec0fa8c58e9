// SPDX-License-Identifier: MIT
#pragma once

#include "simulation/ExtendedFloat.h"

#include <cstdint>
#include <string>

// The exact value of an extended number as text, the same on every implementation, so that
// tests compare bits and say which: "0x1.3333333333333334p-2" (the integer bit, then the 63
// fraction bits shifted into 16 hex digits), "-0x0p+0".
inline std::string HexText(const ExtendedBits& bits) {
    std::string text = bits.Negative ? "-0x" : "0x";
    if (bits.Significand == 0) {
        return text + "0p+0";
    }
    static constexpr char kHexDigits[] = "0123456789abcdef";
    text += "1.";
    const std::uint64_t fraction = bits.Significand << 1;
    for (int shift = 60; shift >= 0; shift -= 4) {
        text += kHexDigits[(fraction >> shift) & 0xF];
    }
    text += bits.Exponent < 0 ? "p-" : "p+";
    text += std::to_string(bits.Exponent < 0 ? -static_cast<std::int64_t>(bits.Exponent)
                                             : bits.Exponent);
    return text;
}

inline std::string HexText(ExtendedFloat value) {
    return HexText(value.Bits());
}
