// SPDX-License-Identifier: MIT
#include "text/DoubleChars.h"

#include <charconv>

#if PID_FLOAT_TO_CHARS

char* ShortestDoubleChars(char* first, char* last, double value) {
    return std::to_chars(first, last, value).ptr;
}

char* ScientificDoubleChars(char* first, char* last, double value, int precision) {
    return std::to_chars(first, last, value, std::chars_format::scientific, precision).ptr;
}

#else

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

char* Append(char* first, char* last, const std::string& text) {
    const auto count = std::min<std::size_t>(text.size(), static_cast<std::size_t>(last - first));
    return std::copy_n(text.data(), count, first);
}

// "d.ddde+XX" for a finite nonzero magnitude: its digits without the point, and the exponent.
void Scientific(double magnitude, int precision, std::string& digits, int& exponent) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision, magnitude);
    const std::string text(buffer);
    const std::size_t e = text.find('e');
    digits = text.substr(0, 1) + (e > 2 ? text.substr(2, e - 2) : "");
    exponent = std::atoi(text.c_str() + e + 1);
}

double Read(const std::string& digits, int exponent) {
    return std::strtod(
        (digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(exponent)).c_str(),
        nullptr);
}

// The digits of `precision` + 1 significant digits that read back to magnitude, or "". printf
// gives the nearest such decimal; where that misses (the rounding interval is lopsided at a power
// of two), its neighbour on the other side may still hit, as std::to_chars would find it.
std::string ReadingBack(double magnitude, int precision, int& exponent) {
    std::string digits;
    Scientific(magnitude, precision, digits, exponent);
    const double nearest = Read(digits, exponent);
    if (nearest == magnitude) {
        return digits;
    }
    const unsigned long long n = std::stoull(digits);
    const std::string other = std::to_string(nearest < magnitude ? n + 1 : n - 1);
    if (other.size() == digits.size() && Read(other, exponent) == magnitude) {
        return other;
    }
    return "";
}

} // namespace

char* ShortestDoubleChars(char* first, char* last, double value) {
    const std::string sign = std::signbit(value) ? "-" : "";
    if (std::isnan(value) || std::isinf(value)) {
        return Append(first, last, sign + (std::isnan(value) ? "nan" : "inf"));
    }
    if (value == 0) {
        return Append(first, last, sign + "0");
    }
    const double magnitude = std::fabs(value);
    std::string digits;
    int exponent = 0;
    // The fewest digits that read back (17 always do). A normal double keeps any decimal of at
    // most 15 digits that reads to it (10^15 < 2^52), so where 15 digits read back, the shortest
    // text is those digits without their trailing zeros, and only 16 and 17 remain to be tried:
    // three conversions instead of up to seventeen. A subnormal has fewer bits and is searched
    // from one digit up.
    const bool normal = magnitude >= std::numeric_limits<double>::min();
    for (int precision = normal ? 14 : 0; digits.empty(); ++precision) {
        digits = ReadingBack(magnitude, precision, exponent);
    }
    if (normal) {
        digits.erase(std::max<std::size_t>(digits.find_last_not_of('0') + 1, 1));
    }
    const auto count = static_cast<int>(digits.size());
    std::string scientific = digits.substr(0, 1);
    if (count > 1) {
        scientific.append(".").append(digits, 1);
    }
    scientific.append(exponent < 0 ? "e-" : "e+")
        .append(std::abs(exponent) < 10 ? "0" : "")
        .append(std::to_string(std::abs(exponent)));
    std::string fixed;
    if (exponent < 0) {
        fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else if (count <= exponent + 1) {
        // An integer: std::to_chars writes its exact digits, as many as the shortest ones padded.
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", magnitude);
        fixed = whole;
    } else {
        fixed = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                digits.substr(static_cast<std::size_t>(exponent + 1));
    }
    return Append(first, last, sign + (fixed.size() <= scientific.size() ? fixed : scientific));
}

char* ScientificDoubleChars(char* first, char* last, double value, int precision) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision, value);
    return Append(first, last, buffer);
}

#endif
