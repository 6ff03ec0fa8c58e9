// SPDX-License-Identifier: MIT
#include "text/NumberText.h"
#include "simulation/Exceptions.h"
#include "simulation/ExtendedFloat.h"
#include "tests/support/ExtendedText.h"
#include "tests/support/ProcessSineReference.h"
#include "text/ReportText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mpfr.h>
#include <random>
#include <string>
#include <string_view>

namespace {

// A table row's name made of its text: letters and digits as they are, signs, separators and
// blanks as words, any other byte in hex; so test names stay plain ASCII and say which text failed.
std::string TextName(std::string_view text) {
    // GoogleTest rejects an empty parameter name, so the empty text needs a word of its own.
    if (text.empty()) {
        return "Empty";
    }
    std::string name;
    for (const char c : text) {
        // The byte must be unsigned for both uses below: isalnum is undefined for negative values
        // other than EOF, and a negative char would be widened and printed by %02X with leading F
        // digits.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case ',':
            name += "Comma";
            break;
        case '.':
            name += "Point";
            break;
        case '-':
            name += "Minus";
            break;
        case '+':
            name += "Plus";
            break;
        case ' ':
            name += "Space";
            break;
        default:
            if (std::isalnum(byte) != 0) {
                name += c;
            } else {
                // The longest result, such as "_xC2_", takes five characters and the terminating
                // zero, so it fits.
                char hex[8];
                std::snprintf(hex, sizeof hex, "_x%02X_", byte);
                name += hex;
            }
        }
    }
    return name;
}

// A separator below 0x80 is a single character that TextName can spell, so ',' gives "Comma".
// Others are named by their decimal code point: U'·' is U+00B7 and gives "U183".
std::string SeparatorName(char32_t separator) {
    return separator < 0x80 ? TextName(std::string(1, static_cast<char>(separator)))
                            : "U" + std::to_string(static_cast<std::uint32_t>(separator));
}

// One text read under one separator. Value is compared only when Valid is set; rows to be rejected
// carry kInvalid there.
struct ParseCase {
    const char* Text;
    char32_t Separator;
    bool Valid;
    const char* Value; // for valid texts: the exact extended value (HexText)
};

class ParseNumberTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumberTable, ReadsOrRejectsTheText) {
    const ParseCase& c = GetParam();
    if (c.Valid) {
        EXPECT_EQ(HexText(ParseNumber(c.Text, c.Separator)), c.Value);
    } else {
        // The exception is caught by hand because its message is checked as well as its type. The
        // message must quote the text as it was given, outer blanks included: three spaces are
        // reported as three spaces between the quotes. FAIL is reached only if nothing was thrown.
        try {
            ParseNumber(c.Text, c.Separator);
            FAIL() << "accepted";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.what(),
                      "'" + std::string(c.Text) + "' is not a valid floating point value");
        }
    }
}

constexpr const char* kInvalid = "";
// Expected values are exact bits. For example, 0.3 is 1.2 * 2^-2, and 1.2 in hex is 1.333...,
// whose 64-bit rounding ends in 4. The rows also fix the grammar: a lone separator reads as zero,
// an exponent letter without digits is ignored, and only spaces may surround the number, not tabs
// or no-break spaces. 1E-4999 reads as 0, but 1E-5000 is rejected.
INSTANTIATE_TEST_SUITE_P(
    Grammar, ParseNumberTable,
    testing::Values(
        ParseCase{"0,3", U',', true, "0x1.3333333333333334p-2"},
        ParseCase{"10,0", U',', true, "0x1.4000000000000000p+3"},
        ParseCase{"-1,2", U',', true, "-0x1.3333333333333334p+0"},
        ParseCase{"+7", U',', true, "0x1.c000000000000000p+2"},
        ParseCase{" 2,5 ", U',', true, "0x1.4000000000000000p+1"},
        ParseCase{"   12", U',', true, "0x1.8000000000000000p+3"},
        ParseCase{",", U',', true, "0x0p+0"},
        ParseCase{"5,", U',', true, "0x1.4000000000000000p+2"},
        ParseCase{",5", U',', true, "0x1.0000000000000000p-1"},
        ParseCase{"-,", U',', true, "-0x0p+0"},
        ParseCase{"1E", U',', true, "0x1.0000000000000000p+0"},
        ParseCase{"1E+", U',', true, "0x1.0000000000000000p+0"},
        ParseCase{"1e-", U',', true, "0x1.0000000000000000p+0"},
        ParseCase{"2,5e2", U',', true, "0x1.f400000000000000p+7"},
        ParseCase{"1E-2", U',', true, "0x1.47ae147ae147ae14p-7"},
        ParseCase{"1E309", U',', true, "0x1.640306766bac7ee6p+1026"},
        ParseCase{"1E999", U',', true, "0x1.85af832961fc4670p+3318"},
        ParseCase{"1E1000", U',', true, "0x1.e71b63f3ba7b580ap+3321"},
        ParseCase{"1E4932", U',', true, "0x1.ae596552b8fded9ap+16383"},
        ParseCase{"1E-4999", U',', true, "0x0p+0"}, ParseCase{"1E-5000", U',', false, kInvalid},
        // The edges of the extended range: the largest finite number, the first text that
        // rounds beyond it, subnormals down to 2^-16445, and 0 below half of that.
        ParseCase{"1,1897314953572317650E4932", U',', true, "0x1.fffffffffffffffep+16383"},
        ParseCase{"1,1897314953572317651E4932", U',', false, kInvalid},
        ParseCase{"1E-4940", U',', true, "0x1.98c9e39880000000p-16411"},
        ParseCase{"-1E-4950", U',', true, "-0x1.8000000000000000p-16444"},
        ParseCase{"1,9E-4951", U',', true, "0x1.0000000000000000p-16445"},
        ParseCase{"1,8E-4951", U',', true, "0x0p+0"}, ParseCase{"1E-4960", U',', true, "0x0p+0"},
        ParseCase{"1E0000000000003", U',', true, "0x1.f400000000000000p+9"},
        ParseCase{"0,000000000000000000000000000000001", U',', true, "0x1.4c4e977ba1f5bac4p-110"},
        ParseCase{"12345678901234567890123", U',', true, "0x1.4ea15b273b38a122p+73"},
        ParseCase{"2.5", U'.', true, "0x1.4000000000000000p+1"},
        ParseCase{"2·5", U'·', true, "0x1.4000000000000000p+1"},
        ParseCase{"", U',', false, kInvalid}, ParseCase{"   ", U',', false, kInvalid},
        ParseCase{"-", U',', false, kInvalid}, ParseCase{"+", U',', false, kInvalid},
        ParseCase{"E5", U',', false, kInvalid}, ParseCase{"-e5", U',', false, kInvalid},
        ParseCase{"2.5", U',', false, kInvalid}, ParseCase{"1 000", U',', false, kInvalid},
        ParseCase{"\t5", U',', false, kInvalid}, ParseCase{"5\t", U',', false, kInvalid},
        ParseCase{"\xC2\xA0"
                  "5",
                  U',', false, kInvalid},
        ParseCase{"10,0", U'.', false, kInvalid}, ParseCase{"1,2", U'.', false, kInvalid},
        ParseCase{"INF", U',', false, kInvalid}, ParseCase{"NAN", U',', false, kInvalid},
        ParseCase{"1E5000", U',', false, kInvalid}, ParseCase{"1E4933", U',', false, kInvalid},
        ParseCase{"--1", U',', false, kInvalid}, ParseCase{"1,,", U',', false, kInvalid},
        ParseCase{"1e2e3", U',', false, kInvalid}, ParseCase{"0x10", U',', false, kInvalid},
        ParseCase{"1 ,5", U',', false, kInvalid}, ParseCase{"<b>1</b>", U',', false, kInvalid},
        ParseCase{"１", U',', false, kInvalid}, ParseCase{"2,5", U'·', false, kInvalid}),
    [](const testing::TestParamInfo<ParseCase>& info) {
        // The separator belongs in the name because some texts occur under two of them: "2.5"
        // gives 2Point5_UnderPoint and 2Point5_UnderComma, and GoogleTest needs unique names.
        return TextName(info.param.Text) + "_Under" + SeparatorName(info.param.Separator);
    });

// Lengths far beyond any fixed buffer a reader might use. Leading zeros must not count towards the
// size of the number, so 100000 of them before a 1 still give 1.
TEST(ParseNumber, LongTextsAreReadWhole) {
    EXPECT_EQ(HexText(ParseNumber(std::string(100000, '0') + "1", U',')),
              "0x1.0000000000000000p+0");
    // This is 10^-100001, written without an exponent. It is below the smallest subnormal and
    // reads as 0, unlike the written exponent in 1E-5000, which is refused.
    EXPECT_EQ(HexText(ParseNumber("0," + std::string(100000, '0') + "1", U',')), "0x0p+0");
    // 10^5000 exceeds the largest finite extended number, about 1.19E4932, so the digits alone are
    // enough to have the text rejected.
    EXPECT_THROW(ParseNumber("1" + std::string(5000, '0'), U','), EConvertError);
    const std::string spaces(1 << 20, ' ');
    EXPECT_EQ(StoreDouble(ParseNumber(spaces + "3" + spaces, U',')), 3);
}

// Up to 19 significant digits and exponents -22 .. 22 are read by one exact division or
// product; every reading must still be the correctly rounded one, as MPFR gives it. The rows
// cross the edges of that reading (20 digits, exponents +-23) and lead with zeros.
TEST(ParseNumber, ReadsEveryTextCorrectlyRounded) {
    // The fixed seed makes the engine produce the same sequence on every run, so a failure can be
    // repeated with the same standard library.
    std::mt19937_64 engine(42);
    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(engine);
    };
    int failures = 0;
    // Stops after ten failures, so that a broken reader does not flood the log with up to 200000
    // messages.
    for (int n = 0; n < 200'000 && failures < 10; ++n) {
        std::string digits(static_cast<std::size_t>(uniform(0, 2)), '0');
        const int count = uniform(1, 20);
        for (int d = 0; d < count; ++d) {
            // The first digit drawn is never 0, so count is exactly the number of significant
            // digits and the value is never zero. The zeros put in front earlier come on top of
            // it.
            digits += static_cast<char>('0' + uniform(d == 0 ? 1 : 0, 9));
        }
        const int exponent = uniform(-23, 23);
        const bool negative = uniform(0, 1) == 1;
        const std::string text = (negative ? "-" : "") + digits + "E" + std::to_string(exponent);
        // 64 bits is the extended significand's width, so MPFR rounds once, at the same place as
        // the reader should. The values lie between 1E-23 and 1E43 in size, far from the ends of
        // the extended range, so neither overflow nor subnormals blur the comparison.
        ExactValue expected(64);
        // The text has no decimal separator, so MPFR and ParseNumber can read the very same
        // characters.
        mpfr_strtofr(expected.get(), text.c_str(), nullptr, 10, MPFR_RNDN);
        const ExtendedFloat actual = ParseNumber(text, U',');
        // Both sides hold 64 bits exactly, so equality here means the same number, with no
        // tolerance.
        if (!mpfr_equal_p(ExactValue(actual).get(), expected.get())) {
            ++failures;
            ADD_FAILURE() << text << " read as " << HexText(actual);
        }
    }
}

TEST(StoreDouble, OverflowsOnlyWhenTheRoundedValueIsInfinite) {
    using X = ExtendedFloat;
    EXPECT_EQ(StoreDouble(X(DBL_MAX)), DBL_MAX);
    // 2^1024 - 2^970 lies halfway between the largest double and 2^1024; one extended step
    // (2^960) below it still rounds to the largest double.
    const X halfway = X(DBL_MAX) + X(0x1p970);
    // The test needs numbers between neighbouring doubles, which is why it computes in extended
    // precision: the sum above needs 54 significant bits and is held exactly in 64.
    EXPECT_EQ(StoreDouble(halfway - X(0x1p960)), DBL_MAX);
    // At the tie, rounding goes to the even neighbour. DBL_MAX has an odd significand, so the
    // result is 2^1024, which a double cannot hold.
    EXPECT_THROW(StoreDouble(halfway), EOverflow);
    EXPECT_THROW(StoreDouble(ParseNumber("-1E309", U',')), EOverflow);
    try {
        // 1E309 is a valid extended number, as the table above shows, so the parse succeeds and
        // the overflow comes from the store.
        StoreDouble(ParseNumber("1E309", U','));
        FAIL();
    } catch (const EOverflow& error) {
        EXPECT_STREQ(error.what(), "Floating point overflow");
    }
    // Underflow is not an error: 1E-400 is nonzero as an extended number but becomes 0 as a
    // double. The smallest subnormal double must survive unchanged.
    EXPECT_EQ(StoreDouble(ParseNumber("1E-400", U',')), 0.0);
    EXPECT_EQ(StoreDouble(X(std::numeric_limits<double>::denorm_min())),
              std::numeric_limits<double>::denorm_min());
}

struct FormatCase {
    double Value;
    const char* Text;
};

class FormatNumberTable : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumberTable, WritesGeneralFormatWith15Digits) {
    EXPECT_EQ(FormatNumber(GetParam().Value, U','), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, FormatNumberTable,
    testing::Values(
        FormatCase{0.1, "0,1"}, FormatCase{-1.2, "-1,2"}, FormatCase{10, "10"},
        FormatCase{100000.5, "100000,5"}, FormatCase{1.0 / 3, "0,333333333333333"},
        FormatCase{2.0 / 3, "0,666666666666667"}, FormatCase{0.0001, "0,0001"},
        FormatCase{0.00001, "1E-5"}, FormatCase{999999999999999, "999999999999999"},
        FormatCase{1E15, "1E15"}, FormatCase{123456789012345678.0, "1,23456789012346E17"},
        FormatCase{-1E-10, "-1E-10"}, FormatCase{DBL_MAX, "1,79769313486232E308"},
        FormatCase{0x1.fff258db1bb81p-3, "0,249973959147123"}, FormatCase{0.0, "0"},
        FormatCase{-0.0, "0"}, FormatCase{HUGE_VAL, "INF"}, FormatCase{-HUGE_VAL, "-INF"},
        FormatCase{std::numeric_limits<double>::quiet_NaN(), "NAN"},
        // Rounding up at the 16th digit carries into a new leading digit and notation.
        FormatCase{999999999999999.5, "1E15"}, FormatCase{9999999999999995.0, "1E16"},
        FormatCase{0.99999999999999995, "1"}, FormatCase{0.000099999999999999995, "0,0001"},
        FormatCase{0.00009999999999999, "9,999999999999E-5"},
        FormatCase{1234567.125, "1234567,125"}, FormatCase{100, "100"},
        FormatCase{1E14, "100000000000000"}, FormatCase{-123.456, "-123,456"},
        FormatCase{5E-324, "4,94065645841247E-324"}, FormatCase{1E100, "1E100"},
        FormatCase{1.5E-300, "1,5E-300"}, FormatCase{0.0012, "0,0012"},
        // 0.15 is stored slightly below; 18 digits give 0.149999999999999994, cut to 15 and
        // rounded up from the 16th digit 9.
        FormatCase{0.15, "0,15"}, FormatCase{1.0000000000000005, "1"},
        FormatCase{1.0000000000000007, "1"}, FormatCase{1.000000000000005, "1,00000000000001"}),
    // Several values write the same text, so the row number keeps the names apart.
    [](const testing::TestParamInfo<FormatCase>& info) {
        return "Row" + std::to_string(info.index) + "_Writes" + TextName(info.param.Text);
    });

// U'٫' takes two bytes in UTF-8, so the separator has to be inserted as an encoded character, not
// as one char. It applies in both notations.
TEST(FormatNumber, WritesTheGivenSeparator) {
    EXPECT_EQ(FormatNumber(-2.5, U'.'), "-2.5");
    EXPECT_EQ(FormatNumber(2.5, U'٫'), "2٫5");
    EXPECT_EQ(FormatNumber(2.5E-7, U'٫'), "2٫5E-7");
}

TEST(NumberText, DoesNotFollowTheCLibraryLocale) {
    ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr)
        << "the ru_RU.UTF-8 locale is missing (scripts/deps generates it)";
    // Without a comma as the C library's decimal point, the checks below would pass even for code
    // that follows the locale.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(StoreDouble(ParseNumber("2.5", U'.')), 2.5);
    EXPECT_THROW(ParseNumber("2,5", U'.'), EConvertError);
    EXPECT_EQ(FormatNumber(2.5, U'.'), "2.5");
    EXPECT_EQ(FormatNumber(1.5E-300, U'.'), "1.5E-300");
    EXPECT_EQ(StoreDouble(ParseNumber("2,5e1", U',')), 25);
    EXPECT_EQ(FormatNumber(0.1, U','), "0,1");
    // The locale belongs to the whole process, so the one every C program starts with is put back
    // for later tests.
    std::setlocale(LC_ALL, "C");
}

struct ReportCase {
    const char* Message;
    const char* Text;
};

// The comparison is by character code: '!', ')', ' ' and '-' lie below '.', so they stay as they
// are, while '/' (0x2F, one above it) and '7' get a period. The Cyrillic row ends in the byte
// 0xB0, which counts as above only if it is not taken as a negative char. An empty message stays
// empty.
TEST(ReportText, AppendsAPeriodAfterCharactersAboveIt) {
    for (const ReportCase& c :
         {ReportCase{"Floating point overflow", "Floating point overflow."},
          ReportCase{"'x' is not a valid floating point value",
                     "'x' is not a valid floating point value."},
          ReportCase{"Done.", "Done."}, ReportCase{"Stop!", "Stop!"}, ReportCase{"(a)", "(a)"},
          ReportCase{"a ", "a "}, ReportCase{"a-", "a-"}, ReportCase{"a/", "a/."},
          ReportCase{"7", "7."}, ReportCase{"ошибка", "ошибка."}, ReportCase{"", ""}}) {
        // All rows share one test, so the message is added to the output to show which one failed.
        EXPECT_EQ(ReportText(c.Message), c.Text) << c.Message;
    }
}

} // namespace
