// SPDX-License-Identifier: MIT
#include "simulation/Exceptions.h"
#include "tests/fuzz/NumberOracle.h"
#include "tests/support/ExtendedText.h"
#include "text/NumberText.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <random>
#include <string>
#include <vector>

namespace {

// Checks ParseNumber and FormatNumber against the reference OracleParse and OracleFormat on seeded
// random input. Each parameterised case owns one Random, and its generator draws from that by
// reference, so a failing case is found again by its seed and its place in the sequence. Adding,
// dropping or reordering a draw changes everything generated after it. compareParse turns a
// disagreement into a description, and the test loop reports it with the text made printable. The
// last test checks the parsing oracle itself on fixed examples.
std::string printable(const std::string& text) {
    std::string shown;
    // Unsigned, so that bytes from 0x80 up stay positive and c >> 4 is an index from 0 to 15: the
    // byte 0xC2 takes hex[12] and hex[2] and is shown as \xC2.
    for (const unsigned char c : text.substr(0, 200)) {
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            static const char hex[] = "0123456789ABCDEF";
            shown += "\\x";
            shown += hex[c >> 4];
            shown += hex[c & 15];
        }
    }
    // The size is that of the text itself, not of the escaped form, which can be up to four times
    // as long.
    if (text.size() > 200)
        shown += "... (" + std::to_string(text.size()) + " bytes)";
    return shown;
}

// Returns an empty string when ParseNumber agrees with the oracle, a description otherwise.
std::string compareParse(const std::string& text, char32_t separatorCharacter,
                         const std::string& separator) {
    const std::optional<ExtendedBits> expected = OracleParse(text, separator);
    // Only EConvertError counts as a rejection. Another exception leaves this function and ends
    // the test's loop.
    try {
        const ExtendedBits actual = ParseNumber(text, separatorCharacter).Bits();
        // This return has to come before the comparison, which dereferences expected.
        if (!expected)
            return "accepted, the grammar rejects it";
        if (actual != *expected)
            return "value " + HexText(actual) + ", expected " + HexText(*expected);
    } catch (const EConvertError& error) {
        if (expected)
            return "rejected, the grammar accepts it";
        // The whole text, a NUL typed into a field included.
        if (error.Message() != ConversionMessage(text))
            return "message \"" + printable(error.Message()) + "\"";
    }
    return {};
}

// The single source of chance for a case. Each drawing call advances the same engine, so the order
// of calls is part of what a seed means.
class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}

    // Both ends are included, and low must not be above high.
    int between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(engine_);
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(engine_); }
    std::uint64_t bits() { return engine_(); }
    // The list must not be empty, or the upper bound becomes -1. The result refers into the list:
    // with a braced temporary it has to be copied within the same statement, as the callers do. An
    // entry listed twice is drawn twice as often.
    template <typename T> const T& pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(between(0, static_cast<int>(items.size()) - 1))];
    }

    // Leading zeros can occur, and a count of 0 gives an empty string.
    std::string digits(int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += static_cast<char>('0' + between(0, 9));
        return text;
    }

private:
    // The engine's sequence is fixed by the C++ standard, but that of the distributions is not, so
    // another standard library may give other texts for the same seed.
    std::mt19937_64 engine_;
};

// Texts shaped like numbers, with the separators, exponent lengths and magnitudes at which the
// grammar's rules change, and now and then one character inserted, replaced or dropped.
class TextGenerator {
public:
    // Only a reference to random is kept, so it must outlive the generator.
    TextGenerator(Random& random, std::string separator, std::string otherSeparator)
        : random_(random), separator_(std::move(separator)),
          otherSeparator_(std::move(otherSeparator)) {}

    // Builds the text in the grammar's order: spaces, sign, digits, separator with digits,
    // exponent, spaces. The result need not be valid, since the oracle decides that for each text.
    std::string grammarShaped() {
        std::string text = spaces();
        text += random_.pick<std::string>({"", "", "+", "-"});
        // nearALimit brings its own separator and exponent, so it replaces all the parts between
        // the sign and the closing spaces.
        if (random_.chance(0.15)) {
            text += nearALimit();
        } else {
            // Either run of digits may be empty. That yields a lone separator, which is a number,
            // and texts such as "E5", which are not.
            text += random_.digits(digitCount());
            if (random_.chance(0.6))
                text += separator_ + random_.digits(digitCount());
            if (random_.chance(0.45))
                text += exponent();
        }
        text += spaces();
        if (random_.chance(0.25))
            mutate(text);
        return text;
    }

    std::string arbitrary() {
        // The NUL is built with a count because a "\0" literal would convert to an empty string.
        // The tokens \xC2\xA0 and \xD9\xAB are the UTF-8 bytes of U+00A0 and U+066B.
        const std::vector<std::string> tokens{"0",
                                              "1",
                                              "5",
                                              "9",
                                              " ",
                                              "+",
                                              "-",
                                              "e",
                                              "E",
                                              separator_,
                                              otherSeparator_,
                                              "\t",
                                              "\xC2\xA0",
                                              "x",
                                              std::string(1, '\0'),
                                              "\xD9\xAB",
                                              "INF",
                                              "NAN"};
        std::string text;
        const int length = random_.between(0, 16);
        // Drawn once per text, so a text is made either of raw bytes, which need not be valid
        // UTF-8, or of tokens. The length counts pieces, and a token can be several bytes long.
        const bool bytesOnly = random_.chance(0.3);
        for (int i = 0; i < length; ++i) {
            if (bytesOnly)
                text += static_cast<char>(random_.between(0, 255));
            else
                text += random_.pick(tokens);
        }
        return text;
    }

private:
    std::string spaces() {
        return random_.chance(0.7) ? "" : std::string(random_.between(1, 3), ' ');
    }

    int digitCount() {
        // Of 100 draws on average 15 give no digits, 70 give 1 to 20, 13 give 21 to 80 and 2 give
        // 300 to 6000. The longest runs pass the largest extended number, about 1.19E4932, without
        // any exponent.
        const int kind = random_.between(0, 99);
        if (kind < 15)
            return 0;
        if (kind < 85)
            return random_.between(1, 20);
        if (kind < 98)
            return random_.between(21, 80);
        return random_.between(300, 6000);
    }

    std::string exponent() {
        std::string text = random_.pick<std::string>({"E", "e"});
        text += random_.pick<std::string>({"", "", "+", "-"});
        // One in ten ends here without digits, as in "1E" or "1E+", which the grammar accepts as
        // an exponent of 0.
        if (random_.chance(0.1))
            return text;
        // These lie around the ends of the double range (308, -324) and the extended range (4932,
        // -4951), and around the rule that stops taking digits at 500: 4999 is read whole, while
        // 5000 leaves a digit over.
        static const std::vector<int> edges{0,    1,    9,    10,   307,  308,  309,  323,
                                            324,  325,  499,  500,  501,  4913, 4931, 4932,
                                            4933, 4950, 4951, 4952, 4999, 5000, 5001, 50000};
        const int value = random_.chance(0.5) ? random_.pick(edges) : random_.between(0, 6000);
        // Leading zeros keep the exponent read so far at 0, so they do not use up digits:
        // 1E0004999 is still read whole.
        text += std::string(random_.chance(0.2) ? random_.between(1, 5) : 0, '0');
        return text + std::to_string(value);
    }

    // A value written close to the largest or smallest extended or double number.
    std::string nearALimit() {
        struct Limit {
            const char* Digits;
            int Exponent;
        };
        // The first 30 significant digits of each limit, with the power of ten that belongs to its
        // first digit: the first entry stands for 1.18973...E4932.
        static const std::vector<Limit> limits{
            {"118973149535723176502126385303", 4932},  {"364519953188247460252840593361", -4951},
            {"336210314311209350626267781732", -4932}, {"179769313486231570814527423731", 308},
            {"494065645841246544176568792868", -324},  {"222507385850720138309023271733", -308}};
        const Limit& limit = random_.pick(limits);
        std::string digits = std::string(limit.Digits).substr(0, random_.between(1, 30));
        // Up to three draws, each rewriting one of the last three digits, perhaps the same one
        // again. At least one digit is present, so size() - 1 cannot wrap, and with a single digit
        // the only offset is 0.
        const int changed = random_.between(0, 3);
        for (int i = 0; i < changed; ++i)
            digits[digits.size() - 1 - random_.between(0, std::min<int>(2, digits.size() - 1))] =
                static_cast<char>('0' + random_.between(0, 9));
        const int exponent = limit.Exponent - 1 + random_.between(-1, 1);
        return digits.substr(0, 1) + separator_ + digits.substr(1) + "E" + std::to_string(exponent);
    }

    // Works on bytes, not characters, so it can split a two-byte separator and leave invalid
    // UTF-8.
    void mutate(std::string& text) {
        const std::vector<std::string> junk{
            "\t", "\xC2\xA0", otherSeparator_,     separator_, "E", "+", "-", " ", "x",
            "0",  "\n",       std::string(1, '\0')};
        // The position may be the end of the text. An insertion then appends, while replacing and
        // erasing leave the text as it was, which also covers the empty text.
        const auto at = static_cast<std::size_t>(random_.between(0, static_cast<int>(text.size())));
        switch (random_.between(0, 2)) {
        case 0:
            text.insert(at, random_.pick(junk));
            break;
        case 1:
            if (at < text.size())
                text.replace(at, 1, random_.pick(junk));
            break;
        default:
            if (at < text.size())
                text.erase(at, 1);
            break;
        }
    }

    Random& random_;
    std::string separator_;
    std::string otherSeparator_;
};

// Name becomes part of the test's name, so it must be unique within the suite and hold only
// letters, digits and underscores. OtherSeparator is never the one parsed with: it only supplies
// wrong characters to the generator.
struct ParseFuzzCase {
    const char* Name;
    char32_t Separator;
    char32_t OtherSeparator;
    bool GrammarShaped;
    int Count;
    std::uint64_t Seed;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseFuzzCase. The seed then appears with a failed case.
void PrintTo(const ParseFuzzCase& c, std::ostream* out) {
    *out << c.Name << " seed " << c.Seed;
}

class ParseNumberAgainstGrammar : public testing::TestWithParam<ParseFuzzCase> {};

TEST_P(ParseNumberAgainstGrammar, AgreesOnValueErrorAndMessage) {
    const ParseFuzzCase& c = GetParam();
    const std::string separator = EncodeUtf8(c.Separator);
    Random random(c.Seed);
    TextGenerator generator(random, separator, EncodeUtf8(c.OtherSeparator));
    int failures = 0;
    // The limit of 20 keeps one systematic disagreement from flooding the log. ADD_FAILURE does
    // not stop the test, so the loop has to count for itself.
    for (int i = 0; i < c.Count && failures < 20; ++i) {
        const std::string text =
            c.GrammarShaped ? generator.grammarShaped() : generator.arbitrary();
        const std::string problem = compareParse(text, c.Separator, separator);
        if (!problem.empty()) {
            ++failures;
            ADD_FAILURE() << "text \"" << printable(text) << "\" (separator \"" << separator
                          << "\", case " << i << "): " << problem;
        }
    }
}

// Comma and point each serve as the other's wrong separator. U+066B takes two bytes in UTF-8, so
// the last case covers a separator longer than one byte.
INSTANTIATE_TEST_SUITE_P(
    Seeded, ParseNumberAgainstGrammar,
    testing::Values(ParseFuzzCase{"CommaShaped", U',', U'.', true, 300000, 20240501},
                    ParseFuzzCase{"CommaArbitrary", U',', U'.', false, 200000, 20240502},
                    ParseFuzzCase{"PointShaped", U'.', U',', true, 300000, 20240503},
                    ParseFuzzCase{"PointArbitrary", U'.', U',', false, 200000, 20240504},
                    ParseFuzzCase{"ArabicShaped", U'\u066B', U',', true, 50000, 20240505}),
    [](const testing::TestParamInfo<ParseFuzzCase>& info) { return info.param.Name; });

// Values whose decimal expansion sits where the format's rules change: the fixed/scientific
// boundaries, a 16th digit of 5 with and without carry, ties at the 18th digit, denormals.
class DoubleGenerator {
public:
    explicit DoubleGenerator(Random& random) : random_(random) {}

    double next() {
        double value;
        switch (random_.between(0, 3)) {
        case 0: {
            // Any bit pattern can come up, NaN and the infinities included, and OracleFormat has a
            // text for those too.
            const std::uint64_t bits = random_.bits();
            std::memcpy(&value, &bits, sizeof value);
            break;
        }
        case 1: {
            // 15 to 19 digits lie on both sides of the roundings to 18 and 15 digits. The
            // exponents reach past the double range, so the result can be 0 or infinity.
            const std::string text = random_.digits(random_.between(15, 19)) + "e" +
                                     std::to_string(random_.between(-340, 310));
            // Static, so that the locale object is created once and not on every draw.
            static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
            value = strtod_l(text.c_str(), nullptr, cLocale);
            break;
        }
        case 2: {
            // The shift leaves at most 64 - 11 = 53 bits, which a double holds exactly. The low
            // powers of two then lead to denormals, or to 0 for a small mantissa.
            const std::uint64_t mantissa = random_.bits() >> random_.between(11, 63);
            value = std::ldexp(static_cast<double>(mantissa), random_.between(-1100, 100));
            break;
        }
        default: {
            // With 999999999999999.5 the 16th digit is 5, and rounding up carries through all 15
            // nines, so the text changes from fixed form to 1E15. Likewise 1E-4 is still written
            // as 0.0001, but 1E-5 in scientific form.
            static const std::vector<double> edges{1E-4,
                                                   1E-5,
                                                   0.000099999999999999995,
                                                   1E15,
                                                   999999999999999.5,
                                                   999999999999999.0,
                                                   1E16,
                                                   9999999999999995.0,
                                                   0.99999999999999995,
                                                   0.15,
                                                   1.0000000000000005,
                                                   DBL_MAX,
                                                   DBL_MIN,
                                                   std::numeric_limits<double>::denorm_min(),
                                                   1.0};
            value = random_.pick(edges);
            // Moves up to 40 representable doubles towards 0 or infinity. Steps past DBL_MAX stay
            // at infinity, and steps below the smallest denormal stay at 0.
            const int steps = random_.between(-40, 40);
            for (int i = 0; i < std::abs(steps); ++i)
                value = std::nextafter(value, steps < 0 ? 0.0 : HUGE_VAL);
            break;
        }
        }
        // This can also give -0.0, which the oracle writes as "0" without a sign.
        return random_.chance(0.5) ? -value : value;
    }

private:
    Random& random_;
};

struct FormatFuzzCase {
    const char* Name;
    char32_t Separator;
    int Count;
    std::uint64_t Seed;
};

void PrintTo(const FormatFuzzCase& c, std::ostream* out) {
    *out << c.Name << " seed " << c.Seed;
}

class FormatNumberAgainstRules : public testing::TestWithParam<FormatFuzzCase> {};

TEST_P(FormatNumberAgainstRules, WritesTheSameText) {
    const FormatFuzzCase& c = GetParam();
    const std::string separator = EncodeUtf8(c.Separator);
    Random random(c.Seed);
    DoubleGenerator generator(random);
    int failures = 0;
    for (int i = 0; i < c.Count && failures < 20; ++i) {
        const double value = generator.next();
        const std::string expected = OracleFormat(value, separator);
        const std::string actual = FormatNumber(value, c.Separator);
        if (actual != expected) {
            ++failures;
            char shown[64];
            // %a shows the exact bits, and 17 significant digits are enough to tell any two
            // doubles apart.
            std::snprintf(shown, sizeof shown, "%a (%.17g)", value, value);
            ADD_FAILURE() << shown << ": \"" << actual << "\", expected \"" << expected << "\"";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeded, FormatNumberAgainstRules,
                         testing::Values(FormatFuzzCase{"Comma", U',', 100000, 20240511},
                                         FormatFuzzCase{"Point", U'.', 100000, 20240512}),
                         [](const testing::TestParamInfo<FormatFuzzCase>& info) {
                             return info.param.Name;
                         });

// The oracles themselves, on the examples the rules are written with.
TEST(NumberOracle, ReadsTheGrammarsExamples) {
    const std::string comma = ",";
    // A lone separator counts as a number with the value 0. In 1E1000 the fourth digit is still
    // taken because 100 is below 500.
    for (const char* text : {" 2,5 ", ",", "5,", ",5", "1E", "1E+", "1E999", "1E1000", "-,"})
        EXPECT_TRUE(OracleParse(text, comma).has_value()) << text;
    // Here "2.5" fails because the separator is a comma, "1 000" because spaces may only stand at
    // the ends, and 1E5000 because its last 0 is left over once 500 is reached.
    for (const char* text : {"", "  ", "-", "E5", "2.5", "1 000", "\t5", "1E5000", "INF", "NAN"})
        EXPECT_FALSE(OracleParse(text, comma).has_value()) << text;
    // 2.5 is 1.25 * 2^1, and 1.25 is 1.4 in hexadecimal.
    EXPECT_EQ(HexText(*OracleParse(" 2,5 ", comma)), "0x1.4000000000000000p+1");
    // The sign is kept on a zero.
    EXPECT_EQ(HexText(*OracleParse("-,", comma)), "-0x0p+0");
    // The exponent is read whole, but the value is far below the smallest extended number, about
    // 3.6E-4951, and rounds to 0 instead of being rejected.
    EXPECT_EQ(HexText(*OracleParse("1E-4999", comma)), "0x0p+0");
}

} // namespace
