// SPDX-License-Identifier: MIT
#include "simulation/ExtendedFloat.h"

#include "simulation/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <array>

std::string ExtendedFloat::DecimalText(bool negative, std::string_view digits,
                                       std::int64_t exponent) {
    std::string text = negative ? "-" : "";
    text += digits.empty() ? std::string_view("0") : digits;
    text += 'e';
    text += std::to_string(exponent);
    return text;
}

namespace {

// 10^k, k = 0 .. 22: every one exact in a double.
constexpr std::array<double, 23> kExactPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

} // namespace

std::optional<ExtendedFloat> ExtendedFloat::FromDecimal(bool negative, std::string_view digits,
                                                        std::int64_t exponent) {
    // A significand below 10^19 is exact in 64 bits, and so is 10^k up to k = 22; their
    // quotient or product, rounded once, is then the correctly rounded value the text readers
    // give, at a small part of their cost (a sweep reads a new text at every point).
    const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size());
    const std::string_view significant = digits.substr(first);
    if (significant.empty() || significant.size() > 19 || exponent < -22 || exponent > 22) {
        return ReadDecimal(negative, digits, exponent);
    }
    std::uint64_t n = 0;
    for (const char digit : significant) {
        n = n * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    using X = ExtendedFloat;
    // n as two parts below 2^53, joined exactly: n < 2^64.
    constexpr std::uint64_t kSplit = 1'000'000'000;
    const X whole = X(static_cast<double>(n / kSplit)) * X(static_cast<double>(kSplit)) +
                    X(static_cast<double>(n % kSplit));
    const X power(kExactPowersOfTen[static_cast<std::size_t>(exponent < 0 ? -exponent : exponent)]);
    const X magnitude = exponent < 0 ? whole / power : whole * power;
    return negative ? X(0.0) - magnitude : magnitude;
}

void ThrowOverflow() {
    throw EOverflow();
}

ExtendedFloat ScaledSignificand(bool negative, std::uint64_t significand, std::int64_t exponent) {
    const double sign = negative ? -1.0 : 1.0;
    ExtendedFloat x =
        ExtendedFloat(sign * std::ldexp(static_cast<double>(significand >> 32), -32)) +
        ExtendedFloat(sign * std::ldexp(static_cast<double>(significand & 0xFFFFFFFFu), -64));
    constexpr std::int64_t kChunk = 1000;
    for (; exponent > kChunk; exponent -= kChunk) {
        x = x * ExtendedFloat(0x1p1000);
    }
    for (; exponent < -kChunk; exponent += kChunk) {
        x = x * ExtendedFloat(0x1p-1000);
    }
    return x * ExtendedFloat(std::ldexp(1.0, static_cast<int>(exponent)));
}
