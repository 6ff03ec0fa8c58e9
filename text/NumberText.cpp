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

    // 18 significant digits, correctly rounded (ties to even): "d.ddddddddddddddddde-xx".
    std::array<char, 40> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                      std::fabs(value), std::chars_format::scientific, 17);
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
    // The value is 0.d1d2... * 10^exponent.
    int exponent = scientificExponent + 1;

    // Cut to 15 digits, rounding the magnitude up from a 16th digit of 5 or more.
    const bool roundUp = digits[15] >= '5';
    digits.resize(15);
    if (roundUp) {
        int k = 14;
        while (k >= 0 && digits[k] == '9') {
            digits[k--] = '0';
        }
        if (k < 0) {
            digits.insert(digits.begin(), '1');
            digits.resize(15);
            ++exponent;
        } else {
            ++digits[k];
        }
    }
    digits.erase(digits.find_last_not_of('0') + 1);

    const std::string separatorText = EncodeUtf8(separator);
    std::string text = value < 0 ? "-" : "";
    const int n = static_cast<int>(digits.size());
    if (exponent >= -3 && exponent <= 15) {
        if (exponent >= 1) {
            text += digits.substr(0, exponent);
            if (n < exponent) {
                text.append(exponent - n, '0');
            } else if (n > exponent) {
                text += separatorText + digits.substr(exponent);
            }
        } else {
            text += "0" + separatorText;
            text.append(-exponent, '0');
            text += digits;
        }
    } else {
        text += digits[0];
        if (n > 1) {
            text += separatorText + digits.substr(1);
        }
        text += 'E';
        if (exponent - 1 < 0) {
            text += '-';
        }
        text += std::to_string(std::abs(exponent - 1));
    }
    return text;
}
