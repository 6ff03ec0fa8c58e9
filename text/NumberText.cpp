// SPDX-License-Identifier: MIT
#include "text/NumberText.h"

#include "simulation/Exceptions.h"
#include "text/DoubleChars.h"
#include "text/Utf8.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Exponent digits are taken while the exponent read so far is below this.
constexpr int kExponentDigitLimit = 500;

// A magnitude as 0.d1d2... * 10^Exponent, its digits in a fixed buffer: a number is formatted
// for every point of a sweep, and this way only its text is allocated.
struct SignificantDigits {
    std::array<char, 18> Buffer{};
    int Count = 0;
    int Exponent = 0;

    std::string_view Digits() const { return {Buffer.data(), static_cast<std::size_t>(Count)}; }
};

// 18 significant digits, correctly rounded (ties to even).
SignificantDigits EighteenDigits(double magnitude) {
    // "d.ddddddddddddddddde-xx"
    std::array<char, 40> buffer{};
    const char* end =
        ScientificDoubleChars(buffer.data(), buffer.data() + buffer.size(), magnitude, 17);
    const std::string_view expansion(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    const std::string_view exponentText = expansion.substr(expansion.find('e') + 1);
    SignificantDigits digits;
    digits.Buffer[0] = expansion[0];
    expansion.substr(2, 17).copy(digits.Buffer.data() + 1, 17);
    digits.Count = 18;
    int scientificExponent = 0;
    std::from_chars(exponentText.data() + 1, exponentText.data() + exponentText.size(),
                    scientificExponent);
    if (exponentText[0] == '-') {
        scientificExponent = -scientificExponent;
    }
    digits.Exponent = scientificExponent + 1;
    return digits;
}

// Cut to 15 digits, rounding the magnitude up from a 16th digit of 5 or more; trailing zeros go.
SignificantDigits FifteenDigits(SignificantDigits digits) {
    char* text = digits.Buffer.data();
    const bool roundUp = text[15] >= '5';
    digits.Count = 15;
    if (roundUp) {
        int k = 14;
        while (k >= 0 && text[k] == '9') {
            text[k--] = '0';
        }
        if (k < 0) {
            // 999...9 became 1000...0: one digit more in front, still 15 in all.
            text[0] = '1';
            ++digits.Exponent;
        } else {
            ++text[k];
        }
    }
    while (digits.Count > 0 && text[digits.Count - 1] == '0') {
        --digits.Count;
    }
    return digits;
}

void AppendFixedNotation(std::string& text, const SignificantDigits& digits,
                         std::string_view separator) {
    const std::string_view all = digits.Digits();
    const int n = digits.Count;
    const int exponent = digits.Exponent;
    if (exponent <= 0) {
        text += '0';
        text += separator;
        text.append(static_cast<std::size_t>(-exponent), '0');
        text += all;
        return;
    }
    text += all.substr(0, static_cast<std::size_t>(exponent));
    if (n < exponent) {
        text.append(static_cast<std::size_t>(exponent - n), '0');
    } else if (n > exponent) {
        text += separator;
        text += all.substr(static_cast<std::size_t>(exponent));
    }
}

// d1, the separator and the other digits, E, and the exponent without a plus sign.
void AppendScientificNotation(std::string& text, const SignificantDigits& digits,
                              std::string_view separator) {
    const std::string_view all = digits.Digits();
    text += all[0];
    if (all.size() > 1) {
        text += separator;
        text += all.substr(1);
    }
    const int exponent = digits.Exponent - 1;
    text += 'E';
    if (exponent < 0) {
        text += '-';
    }
    std::array<char, 8> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::abs(exponent));
    text.append(buffer.data(), result.ptr);
}

} // namespace

ExtendedFloat ParseNumber(std::string_view text, char32_t separator) {
    const std::string separatorText = EncodeUtf8(separator);
    std::size_t pos = 0;
    const std::size_t end = text.size();
    while (pos < end && text[pos] == ' ') {
        ++pos;
    }
    bool negative = false;
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }

    // The significand as one digit string; its decimal exponent counts the fraction digits.
    std::string digits;
    std::int64_t exponent = 0;
    bool significandTaken = false;
    while (pos < end && IsDigit(text[pos])) {
        digits += text[pos++];
        significandTaken = true;
    }
    if (text.substr(pos, separatorText.size()) == separatorText) {
        pos += separatorText.size();
        significandTaken = true;
        while (pos < end && IsDigit(text[pos])) {
            digits += text[pos++];
            --exponent;
        }
    }
    if (!significandTaken) {
        throw EConvertError(std::string(text));
    }

    if (pos < end && (text[pos] == 'E' || text[pos] == 'e')) {
        ++pos;
        bool negativeExponent = false;
        if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
            negativeExponent = text[pos] == '-';
            ++pos;
        }
        int writtenExponent = 0;
        while (pos < end && IsDigit(text[pos]) && writtenExponent < kExponentDigitLimit) {
            writtenExponent = writtenExponent * 10 + (text[pos++] - '0');
        }
        exponent += negativeExponent ? -writtenExponent : writtenExponent;
    }

    while (pos < end && text[pos] == ' ') {
        ++pos;
    }
    if (pos != end) {
        throw EConvertError(std::string(text));
    }

    // Beyond the extended range the text is no number; below it the value quietly becomes 0.
    const std::optional<ExtendedFloat> value =
        ExtendedFloat::FromDecimal(negative, digits, exponent);
    if (!value) {
        throw EConvertError(std::string(text));
    }
    return *value;
}

std::string FormatNumber(double value, char32_t separator) {
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-INF" : "INF";
    }
    if (value == 0.0) {
        return "0";
    }
    const SignificantDigits digits = FifteenDigits(EighteenDigits(std::fabs(value)));
    const std::string separatorText = EncodeUtf8(separator);
    std::string text;
    // The longest: "-0," and 3 zeros before 15 digits, or 15 digits with "E-324".
    text.reserve(24 + separatorText.size());
    if (value < 0) {
        text += '-';
    }
    if (digits.Exponent >= -3 && digits.Exponent <= 15) {
        AppendFixedNotation(text, digits, separatorText);
    } else {
        AppendScientificNotation(text, digits, separatorText);
    }
    return text;
}
