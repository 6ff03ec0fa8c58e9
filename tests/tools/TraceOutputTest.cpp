// SPDX-License-Identifier: MIT
#include "tools/pid-trace/TraceOutput.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// One row of the table: Name becomes part of the test's name, so it may hold letters, digits and
// underscores alone; Text goes in and Shown is expected back.
struct Escape {
    std::string Name;
    std::string Text;
    std::string Shown;
};

// GoogleTest finds this overload by the type of its argument and prints the name, not the raw
// control bytes, when a case fails.
void PrintTo(const Escape& c, std::ostream* out) {
    *out << c.Name;
}

class TerminalEscapes : public testing::TestWithParam<Escape> {};

TEST_P(TerminalEscapes, ShowControlsAndBrokenBytesAsEscapes) {
    EXPECT_EQ(EscapeForTerminal(GetParam().Text), GetParam().Shown);
}

// Some literals are split because a hex escape takes in as many hex digits as follow: unsplit, the
// 3 and 1 of 31m would join \x9b. The valid pair c2 9b is shown as one escape of its code point,
// 9b, while bytes that form no valid character are shown one by one, as c0 and af are.
INSTANTIATE_TEST_SUITE_P(
    Table, TerminalEscapes,
    testing::Values(Escape{"PlainTextStays", "'1,5x' is not", "'1,5x' is not"},
                    Escape{"CyrillicStays", "\xd0\x9a \xd0\xbf", "\xd0\x9a \xd0\xbf"},
                    Escape{"EscapeSequence", "\x1b]0;title\x07", "\\x1b]0;title\\x07"},
                    Escape{"TabAndLineBreakInsideAText", "a\tb\nc\rd", "a\\x09b\\x0ac\\x0dd"},
                    Escape{"Delete", "a\x7f", "a\\x7f"},
                    Escape{"EightBitControlSequenceIntroducer",
                           "\xc2\x9b"
                           "31m",
                           "\\x9b"
                           "31m"},
                    Escape{"ByteThatIsNoUtf8",
                           "a\xff"
                           "b",
                           "a\\xff"
                           "b"},
                    Escape{"CutOffCharacter", "a\xd0", "a\\xd0"},
                    Escape{"OverlongSlash", "\xc0\xaf", "\\xc0\\xaf"}),
    [](const testing::TestParamInfo<Escape>& info) { return info.param.Name; });

// Every time a run can have, 0 to 100 steps, prints as its decimal number of tenths.
TEST(SummaryFigures, StepTimesPrintAsTenthsOfASecond) {
    for (int steps = 0; steps <= kTraceCapacity; ++steps) {
        std::string tenths = std::to_string(steps / 10);
        // A whole number of seconds has no fraction: 25 steps give 2.5, but 30 steps give 3 and
        // not 3.0.
        if (steps % 10 != 0) {
            tenths += '.';
            tenths += static_cast<char>('0' + steps % 10);
        }
        std::string printed;
        AppendFigure(printed, StepsTime(steps));
        EXPECT_EQ(printed, tenths);
    }
}

} // namespace
