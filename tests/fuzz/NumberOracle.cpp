// SPDX-License-Identifier: MIT
#include "tests/fuzz/NumberOracle.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <vector>

std::string Utf8(char32_t c) {
    std::string bytes;
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        bytes += static_cast<char>(0xC0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes += static_cast<char>(0xE0 | (c >> 12));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (c >> 18));
        bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
    return bytes;
}

std::string ConversionMessage(std::string_view text) {
    std::string message = "'";
    message += text;
    message += "' is not a valid floating point value";
    return message;
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The C library reads the canonical form "[-]digits e exponent" in the "C" locale, whatever
// locale the process has switched to.
std::optional<long double> readCanonical(const std::string& canonical) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    errno = 0;
    char* end = nullptr;
    const long double value = strtold_l(canonical.c_str(), &end, cLocale);
    if (end != canonical.c_str() + canonical.size())
        std::abort();
    if (errno == ERANGE && std::isinf(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<long double> OracleParse(std::string_view text, std::string_view separator) {
    std::size_t at = 0;
    const auto more = [&] { return at < text.size(); };
    while (more() && text[at] == ' ')
        ++at;

    bool negative = false;
    if (more() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }

    std::string digits;
    long long fractionDigits = 0;
    bool mantissaSeen = false;
    while (more() && isDigit(text[at])) {
        digits += text[at++];
        mantissaSeen = true;
    }
    if (text.substr(at).starts_with(separator)) {
        at += separator.size();
        mantissaSeen = true;
        while (more() && isDigit(text[at])) {
            digits += text[at++];
            ++fractionDigits;
        }
    }
    if (!mantissaSeen)
        return std::nullopt;

    long long exponent = 0;
    if (more() && (text[at] == 'E' || text[at] == 'e')) {
        ++at;
        bool exponentNegative = false;
        if (more() && (text[at] == '+' || text[at] == '-')) {
            exponentNegative = text[at] == '-';
            ++at;
        }
        while (more() && isDigit(text[at]) && exponent < 500)
            exponent = exponent * 10 + (text[at++] - '0');
        if (exponentNegative)
            exponent = -exponent;
    }

    while (more() && text[at] == ' ')
        ++at;
    if (more())
        return std::nullopt;

    std::string canonical = negative ? "-" : "";
    canonical += digits.empty() ? "0" : digits;
    canonical += 'e';
    canonical += std::to_string(exponent - fractionDigits);
    return readCanonical(canonical);
}

namespace {

// A non-negative integer in base 10^9, least significant limb first; just enough arithmetic
// to write out a double's exact decimal expansion.
class Decimal {
public:
    explicit Decimal(std::uint64_t value) {
        do {
            limbs_.push_back(static_cast<std::uint32_t>(value % kBase));
            value /= kBase;
        } while (value != 0);
    }

    void multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product % kBase);
            carry = product / kBase;
        }
        while (carry != 0) {
            limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
            carry /= kBase;
        }
    }

    void multiplyByPower(std::uint32_t base, int exponent, int chunk) {
        std::uint32_t chunkFactor = 1;
        for (int i = 0; i < chunk; ++i)
            chunkFactor *= base;
        for (; exponent >= chunk; exponent -= chunk)
            multiply(chunkFactor);
        for (; exponent > 0; --exponent)
            multiply(base);
    }

    std::string digits() const {
        std::string text = std::to_string(limbs_.back());
        for (std::size_t i = limbs_.size() - 1; i-- > 0;) {
            const std::string limb = std::to_string(limbs_[i]);
            text.append(9 - limb.size(), '0');
            text += limb;
        }
        return text;
    }

private:
    static constexpr std::uint32_t kBase = 1'000'000'000;
    std::vector<std::uint32_t> limbs_;
};

// Adds one unit in the last place of a digit string; returns true when the carry ran out of
// the front, leaving "1" followed by zeros.
bool incrementDigits(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    digits.pop_back();
    return true;
}

} // namespace

std::string OracleFormat(double value, std::string_view separator) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";

    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int binaryExponent;
    if (biased == 0) {
        binaryExponent = -1074;
    } else {
        mantissa |= std::uint64_t{1} << 52;
        binaryExponent = biased - 1075;
    }

    // |value| = digits * 10^scale exactly.
    Decimal exact(mantissa);
    int scale = 0;
    if (binaryExponent >= 0) {
        exact.multiplyByPower(2, binaryExponent, 29);
    } else {
        exact.multiplyByPower(5, -binaryExponent, 13);
        scale = binaryExponent;
    }
    std::string digits = exact.digits();
    // |value| = 0.d1d2... * 10^exponent
    int exponent = static_cast<int>(digits.size()) + scale;

    if (digits.size() > 18) {
        const char first = digits[18];
        const bool restZero = digits.find_first_not_of('0', 19) == std::string::npos;
        const bool up = first > '5' || (first == '5' && (!restZero || (digits[17] - '0') % 2 == 1));
        digits.resize(18);
        if (up && incrementDigits(digits))
            ++exponent;
    }
    if (digits.size() > 15) {
        const bool up = digits[15] >= '5';
        digits.resize(15);
        if (up && incrementDigits(digits))
            ++exponent;
    }
    digits.erase(digits.find_last_not_of('0') + 1);

    std::string text = negative ? "-" : "";
    const int count = static_cast<int>(digits.size());
    if (exponent >= -3 && exponent <= 15) {
        if (exponent >= 1) {
            text += digits.substr(0, std::min(count, exponent));
            if (count < exponent)
                text.append(static_cast<std::size_t>(exponent - count), '0');
            if (count > exponent) {
                text += separator;
                text += digits.substr(exponent);
            }
        } else {
            text += '0';
            text += separator;
            text.append(static_cast<std::size_t>(-exponent), '0');
            text += digits;
        }
    } else {
        text += digits[0];
        if (count > 1) {
            text += separator;
            text += digits.substr(1);
        }
        text += "E";
        const int power = exponent - 1;
        if (power < 0)
            text += "-";
        text += std::to_string(power < 0 ? -power : power);
    }
    return text;
}
