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

#include "simulation/ExtendedFloat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// The significant digits printf writes once for a magnitude, from which the shorter ones are cut.
constexpr int kWideDigits = 26;

// The magnitude rounded to `count` < kWideDigits significant digits, cut from its wide digits:
// the true value lies within half a wide unit of them, so rounding them again gives printf's
// count digits unless a midpoint of count digits lies between, and then it is the wide digits
// themselves (its rest exactly 5000...): there printf is asked for count digits. One printf
// where the shortest form needs up to three, each costing in WebAssembly some 113-bit
// long double operations.
void RoundedDigits(const std::string& wide, int wideExponent, double magnitude, int count,
                   std::string& digits, int& exponent) {
    const auto size = static_cast<std::size_t>(count);
    if (wide[size] == '5' && wide.find_first_not_of('0', size + 1) == std::string::npos) {
        Scientific(magnitude, count - 1, digits, exponent);
        return;
    }
    digits = wide.substr(0, size);
    exponent = wideExponent;
    if (wide[size] < '5') {
        return;
    }
    const std::size_t lastBelowNine = digits.find_last_not_of('9');
    if (lastBelowNine == std::string::npos) {
        digits.assign(size, '0');
        digits[0] = '1';
        ++exponent;
        return;
    }
    ++digits[lastBelowNine];
    std::fill(digits.begin() + static_cast<std::ptrdiff_t>(lastBelowNine) + 1, digits.end(), '0');
}

// The double "d.ddd" (digits) x 10^exponent reads as, strtod's. Through the extended format when
// the value rounded to 64 bits is no midpoint between normal doubles: both roundings are monotone
// and every such midpoint is a 64-bit number, so rounding once more to a double gives the double
// nearest the value itself. strtod in WebAssembly takes a 113-bit remainder at every call.
double Read(const std::string& digits, int exponent) {
    const auto value = ExtendedFloat::FromDecimal(false, digits,
                                                  static_cast<std::int64_t>(exponent) -
                                                      static_cast<std::int64_t>(digits.size()) + 1);
    if (value) {
        const ExtendedBits bits = value->Bits();
        const bool normal = bits.Exponent >= -1022 && bits.Exponent <= 1023;
        if (normal && (bits.Significand & 0x7FF) != 0x400) {
            return value->RoundToDouble();
        }
    }
    return std::strtod(
        (digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(exponent)).c_str(),
        nullptr);
}

// The digits of `precision` + 1 significant digits that read back to magnitude, or "". printf
// gives the nearest such decimal; where that misses (the rounding interval is lopsided at a power
// of two), its neighbour on the other side may still hit, as std::to_chars would find it.
std::string ReadingBack(const std::string& wide, int wideExponent, double magnitude, int precision,
                        int& exponent) {
    std::string digits;
    RoundedDigits(wide, wideExponent, magnitude, precision + 1, digits, exponent);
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
    std::string wide;
    int wideExponent = 0;
    Scientific(magnitude, kWideDigits - 1, wide, wideExponent);
    for (int precision = normal ? 14 : 0; digits.empty(); ++precision) {
        digits = ReadingBack(wide, wideExponent, magnitude, precision, exponent);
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
