// SPDX-License-Identifier: MIT
#include "text/NumberText.h"

#include "simulation/Exceptions.h"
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

// A magnitude as 0.d1d2... * 10^Exponent.
struct SignificantDigits {
    std::string Digits;
    int Exponent = 0;
};

// 18 significant digits, correctly rounded (ties to even).
SignificantDigits EighteenDigits(double magnitude) {
    // "d.ddddddddddddddddde-xx"
    std::array<char, 40> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      std::chars_format::scientific, 17);
    const std::string_view expansion(buffer.data(), result.ptr - buffer.data());
    const std::string_view exponentText = expansion.substr(expansion.find('e') + 1);
    std::string digits(1, expansion[0]);
    digits += expansion.substr(2, 17);
    int scientificExponent = 0;
    std::from_chars(exponentText.data() + 1, exponentText.data() + exponentText.size(),
                    scientificExponent);
    if (exponentText[0] == '-') {
        scientificExponent = -scientificExponent;
    }
    return {std::move(digits), scientificExponent + 1};
}

// Cut to 15 digits, rounding the magnitude up from a 16th digit of 5 or more; trailing zeros go.
SignificantDigits FifteenDigits(SignificantDigits digits) {
    std::string& text = digits.Digits;
    const bool roundUp = text[15] >= '5';
    text.resize(15);
    if (roundUp) {
        int k = 14;
        while (k >= 0 && text[k] == '9') {
            text[k--] = '0';
        }
        if (k < 0) {
            text.insert(text.begin(), '1');
            text.resize(15);
            ++digits.Exponent;
        } else {
            ++text[k];
        }
    }
    text.erase(text.find_last_not_of('0') + 1);
    return digits;
}

std::string FixedNotation(const SignificantDigits& digits, const std::string& separator) {
    const int n = static_cast<int>(digits.Digits.size());
    const int exponent = digits.Exponent;
    if (exponent <= 0) {
        return "0" + separator + std::string(-exponent, '0') + digits.Digits;
    }
    std::string text = digits.Digits.substr(0, exponent);
    if (n < exponent) {
        text.append(exponent - n, '0');
    } else if (n > exponent) {
        text += separator + digits.Digits.substr(exponent);
    }
    return text;
}

// d1, the separator and the other digits, E, and the exponent without a plus sign.
std::string ScientificNotation(const SignificantDigits& digits, const std::string& separator) {
    std::string text(1, digits.Digits[0]);
    if (digits.Digits.size() > 1) {
        text += separator + digits.Digits.substr(1);
    }
    const int exponent = digits.Exponent - 1;
    text += 'E';
    if (exponent < 0) {
        text += '-';
    }
    return text + std::to_string(std::abs(exponent));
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
    const std::string sign = value < 0 ? "-" : "";
    if (digits.Exponent >= -3 && digits.Exponent <= 15) {
        return sign + FixedNotation(digits, separatorText);
    }
    return sign + ScientificNotation(digits, separatorText);
}
