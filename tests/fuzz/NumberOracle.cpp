// SPDX-License-Identifier: MIT
#include "tests/fuzz/NumberOracle.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gmp.h>
#include <memory>
#include <mpfr.h>
#include <regex.h>
#include <vector>

std::string ConversionMessage(std::string_view text) {
    std::string message = "'";
    message += text;
    message += "' is not a valid floating point value";
    return message;
}

namespace {

// A byte-for-byte literal inside a POSIX extended regular expression.
std::string regexLiteral(std::string_view text) {
    std::string literal;
    for (const char c : text) {
        if (std::string_view(".[]()*+?{}|^$\\").find(c) != std::string_view::npos)
            literal += '\\';
        literal += c;
    }
    return literal;
}

// The whole grammar of a field text as one regular expression, written from its rules:
//   spaces, an optional sign, digits, optionally the separator and more digits, optionally an
//   exponent, spaces, and nothing else.
// Exponent digits are taken while the value read so far is below 500, and a digit left over
// makes the text invalid. After leading zeros (which keep the value at 0) that allows
//   1 to 3 digits: every value up to 999 (a third digit may bring it to 500 or more), or
//   4 digits whose first three read 100 .. 499: the fourth is taken because 499 < 500.
// So 1E999 and 1E1000 are read whole, 1E5000 and 1E49999 leave a digit over.
// "At least one digit or the separator after the sign" is checked on the groups.
// POSIX matching (glibc's regexec) needs no recursion per character, so texts of any length
// can be matched.
enum Group {
    Sign = 1,
    IntegerDigits,
    SeparatorAndFraction,
    FractionDigits,
    Exponent,
    ExponentSign,
    ExponentDigits,
    GroupCount
};

class Grammar {
public:
    explicit Grammar(std::string_view separator) : separator_(separator) {
        const std::string pattern = "^ *([+-]?)([0-9]*)(" + regexLiteral(separator) +
                                    "([0-9]*))?([Ee]([+-]?)0*([1-9][0-9]{0,2}|[1-4][0-9]{3})?)? *$";
        if (regcomp(&regex_, pattern.c_str(), REG_EXTENDED) != 0)
            std::abort();
    }
    ~Grammar() { regfree(&regex_); }
    Grammar(const Grammar&) = delete;
    Grammar& operator=(const Grammar&) = delete;

    const std::string& separator() const { return separator_; }

    // The groups of a whole-text match, or nothing. The text may hold NUL bytes.
    std::optional<std::array<regmatch_t, GroupCount>> match(std::string_view text) const {
        std::array<regmatch_t, GroupCount> groups{};
        groups[0].rm_so = 0;
        groups[0].rm_eo = static_cast<regoff_t>(text.size());
        if (regexec(&regex_, text.data(), groups.size(), groups.data(), REG_STARTEND) != 0)
            return std::nullopt;
        return groups;
    }

private:
    std::string separator_;
    regex_t regex_;
};

const Grammar& grammar(std::string_view separator) {
    thread_local std::unique_ptr<Grammar> cached;
    if (!cached || cached->separator() != separator)
        cached = std::make_unique<Grammar>(separator);
    return *cached;
}

// Sets MPFR's exponent range to the x87 format's (the largest finite number is below
// 0.1b * 2^16384, the smallest subnormal is 2^-16445 = 0.1b * 2^-16444) while it lives.
class X87Range {
public:
    X87Range() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
        mpfr_set_emin(-16444);
        mpfr_set_emax(16384);
    }
    ~X87Range() {
        mpfr_set_emin(emin_);
        mpfr_set_emax(emax_);
    }

private:
    mpfr_exp_t emin_, emax_;
};

// digits * 10^exponent exactly as a fraction, then rounded once to 64 bits with the x87
// exponent range and subnormals.
std::optional<ExtendedBits> roundExactly(bool negative, const std::string& digits,
                                         long long exponent) {
    mpz_t scale;
    mpq_t exact;
    mpz_init(scale);
    mpq_init(exact);
    mpz_set_str(mpq_numref(exact), digits.empty() ? "0" : digits.c_str(), 10);
    mpz_ui_pow_ui(scale, 10, static_cast<unsigned long>(exponent < 0 ? -exponent : exponent));
    if (exponent < 0)
        mpz_set(mpq_denref(exact), scale);
    else
        mpz_mul(mpq_numref(exact), mpq_numref(exact), scale);
    mpq_canonicalize(exact);

    std::optional<ExtendedBits> bits;
    mpfr_t rounded;
    mpfr_init2(rounded, 64);
    {
        const X87Range range;
        const int inexact = mpfr_set_q(rounded, exact, MPFR_RNDN);
        mpfr_subnormalize(rounded, inexact, MPFR_RNDN);
    }
    if (!mpfr_inf_p(rounded)) {
        bits.emplace();
        bits->Negative = negative;
        if (!mpfr_zero_p(rounded)) {
            mpz_t significand;
            mpz_init(significand);
            const mpfr_exp_t e = mpfr_get_z_2exp(significand, rounded);
            bits->Significand = mpz_get_ui(significand);
            bits->Exponent = static_cast<std::int32_t>(e + 63);
            mpz_clear(significand);
        }
    }
    mpfr_clear(rounded);
    mpq_clear(exact);
    mpz_clear(scale);
    return bits;
}

} // namespace

std::optional<ExtendedBits> OracleParse(std::string_view text, std::string_view separator) {
    const auto groups = grammar(separator).match(text);
    if (!groups)
        return std::nullopt;
    const auto group = [&](Group g) {
        const regmatch_t& m = (*groups)[g];
        return m.rm_so < 0 ? std::string() : std::string(text.substr(m.rm_so, m.rm_eo - m.rm_so));
    };
    const std::string integerDigits = group(IntegerDigits);
    const bool separatorTaken = (*groups)[SeparatorAndFraction].rm_so >= 0;
    if (integerDigits.empty() && !separatorTaken)
        return std::nullopt;
    const std::string fractionDigits = group(FractionDigits);
    const std::string exponentDigits = group(ExponentDigits);
    long long exponent = exponentDigits.empty() ? 0 : std::stoll(exponentDigits);
    if (group(ExponentSign) == "-")
        exponent = -exponent;
    exponent -= static_cast<long long>(fractionDigits.size());
    return roundExactly(group(Sign) == "-", integerDigits + fractionDigits, exponent);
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
