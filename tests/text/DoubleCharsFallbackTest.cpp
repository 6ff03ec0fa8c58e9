// SPDX-License-Identifier: MIT
// The printf-based doubles of a C++ library without std::to_chars for them (WebAssembly's),
// built here beside the real std::to_chars: every text must be the one std::to_chars writes.
#include "text/DoubleChars.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Shortest(double value) {
    char buffer[512];
    return {buffer, ShortestDoubleChars(buffer, buffer + sizeof buffer, value)};
}

std::string ShortestWanted(double value) {
    char buffer[512];
    return {buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr};
}

std::string Scientific(double value, int precision) {
    char buffer[64];
    return {buffer, ScientificDoubleChars(buffer, buffer + sizeof buffer, value, precision)};
}

std::string ScientificWanted(double value, int precision) {
    char buffer[64];
    return {buffer, std::to_chars(buffer, buffer + sizeof buffer, value,
                                  std::chars_format::scientific, precision)
                        .ptr};
}

// Doubles whose texts are hard to get right: powers of two (a lopsided rounding interval), their
// neighbours, subnormals, the ends of the range, integers about 2^53, short decimals and values
// whose shortest form is fixed or scientific by one character.
std::vector<double> EdgeValues() {
    std::vector<double> values{0.0,
                               -0.0,
                               0.1,
                               0.2,
                               0.3,
                               1.0 / 3,
                               5e-324,
                               1e-323,
                               2.2250738585072014e-308,
                               2.2250738585072009e-308,
                               1.7976931348623157e308,
                               9007199254740992.0,
                               9007199254740993.0,
                               123456789012345680.0,
                               1e15,
                               1e16,
                               1e17,
                               1e21,
                               1e22,
                               1e23,
                               0.001,
                               0.0001,
                               123.456,
                               5.6,
                               0.30000000000000004,
                               100.0,
                               1e-5};
    // Exact midpoints of 15 digits, where the shorter digits are not cut from printf's wide
    // ones, and nines that round up into the next power of ten.
    values.insert(values.end(), {1234567890123455.0, 123456789012345.5, 0.9999999999999999});
    for (int exponent = -1074; exponent <= 1023; ++exponent) {
        const double power = std::ldexp(1.0, exponent);
        values.insert(values.end(),
                      {power, std::nextafter(power, 0.0),
                       std::nextafter(power, std::numeric_limits<double>::infinity())});
    }
    for (double power = 1; power < 1e300; power *= 10) {
        values.insert(values.end(), {power, std::nextafter(power, 0.0), 1 / power});
    }
    return values;
}

TEST(DoubleCharsFallback, ShortestTextsAreStdToCharsOnEdgesAndRandomBits) {
    std::vector<double> values = EdgeValues();
    std::mt19937_64 bits(20270103);
    for (int i = 0; i < 300000; ++i) {
        const double value = std::bit_cast<double>(bits());
        if (std::isfinite(value)) {
            values.push_back(value);
        }
    }
    // Decimal-looking values, as the program's texts give them.
    std::uniform_int_distribution<int> digits(0, 999999);
    std::uniform_int_distribution<int> scale(-12, 12);
    for (int i = 0; i < 100000; ++i) {
        values.push_back(digits(bits) * std::pow(10.0, scale(bits)));
    }
    int wrong = 0;
    for (const double value : values) {
        for (const double signed_ : {value, -value}) {
            if (Shortest(signed_) != ShortestWanted(signed_) && ++wrong <= 5) {
                ADD_FAILURE() << ShortestWanted(signed_) << " written as " << Shortest(signed_);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(DoubleCharsFallback, NonFiniteValuesAsStdToChars) {
    for (const double value :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(Shortest(value), ShortestWanted(value));
    }
}

TEST(DoubleCharsFallback, ScientificTextsAreStdToChars) {
    for (const double value : EdgeValues()) {
        for (const int precision : {0, 1, 15, 16, 17}) {
            EXPECT_EQ(Scientific(value, precision), ScientificWanted(value, precision)) << value;
        }
    }
}

} // namespace
