// SPDX-License-Identifier: MIT
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds byte strings to the UTF-8 decoder and expects a character from exactly one well-formed
// sequence and nothing from the rest. Accepted characters are encoded again and must give back the
// same bytes.
struct DecodeCase {
    const char* Name;
    std::string Bytes;
    bool Valid;
    char32_t Character;
};

class DecodeSingleCharacterTable : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeSingleCharacterTable, AcceptsOnlyOneShortestFormScalarValue) {
    const DecodeCase& c = GetParam();
    const std::optional<char32_t> decoded = DecodeSingleCharacter(c.Bytes);
    // An ASSERT, because the lines below dereference the result and an empty optional must not get
    // that far.
    ASSERT_EQ(decoded.has_value(), c.Valid);
    if (c.Valid) {
        EXPECT_EQ(*decoded, c.Character);
        EXPECT_EQ(EncodeUtf8(*decoded), c.Bytes);
    }
}

// The refused rows sit just past a rule: C0 AC carries the bits of 2C, a comma, in two bytes where
// one is enough; ED A0 80 would be the surrogate U+D800, and F4 90 80 80 would be U+110000, one
// above the largest.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeSingleCharacterTable,
    testing::Values(DecodeCase{"Comma", ",", true, U','},
                    DecodeCase{"TwoByteSmallest", "\xC2\x80", true, U'\u0080'},
                    DecodeCase{"ArabicDecimal", "\xD9\xAB", true, U'\u066B'},
                    DecodeCase{"ThreeByteLast", "\xEF\xBF\xBF", true, U'\uFFFF'},
                    DecodeCase{"LargestScalar", "\xF4\x8F\xBF\xBF", true, U'\U0010FFFF'},
                    DecodeCase{"Empty", "", false, 0}, DecodeCase{"TwoCharacters", ",,", false, 0},
                    DecodeCase{"OverlongComma", "\xC0\xAC", false, 0},
                    DecodeCase{"OverlongThreeByte", "\xE0\x80\xAC", false, 0},
                    DecodeCase{"OverlongFourByte", "\xF0\x80\x80\xAC", false, 0},
                    DecodeCase{"Surrogate", "\xED\xA0\x80", false, 0},
                    DecodeCase{"AboveLargestScalar", "\xF4\x90\x80\x80", false, 0},
                    DecodeCase{"LoneContinuation", "\x80", false, 0},
                    DecodeCase{"Truncated", "\xD9", false, 0},
                    DecodeCase{"BadContinuation", "\xD9,", false, 0}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.Name); });

} // namespace
