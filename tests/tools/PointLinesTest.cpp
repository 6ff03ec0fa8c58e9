// SPDX-License-Identifier: MIT
// A sweep's points computed a few at a time, their steps taken in turn, write exactly what they
// write one at a time: the same lines and reports, in the same order, with the same outcomes.
#include "tools/pid-trace/PointLines.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Every write, with its stream, in order.
class RecordedOutput final : public PointOutput {
public:
    // The stream number marks where each write begins, so the comparison covers the split into
    // writes as well as the text: "ab" written at once to stream 1 records "1:ab", in two parts
    // "1:a1:b".
    void Write(int stream, std::string_view text) override {
        Text += std::to_string(stream) + ":" + std::string(text);
    }
    // Never asks for a stop, so no point is cut short from this side.
    bool Stopping() const override { return false; }
    std::string Text;
};

// One case of the table: the axes span the grid, Texts replaces single inputs, and Runs applies to
// every point.
struct TogetherRow {
    std::string Name;
    std::vector<SweepAxis> Axes;
    std::vector<std::pair<FieldInput, std::string>> Texts;
    std::uint64_t Runs;
};

// GoogleTest finds this by argument-dependent lookup and prints the name where it would otherwise
// dump the row's bytes.
void PrintTo(const TogetherRow& row, std::ostream* out) {
    *out << row.Name;
}

// Flattens the outcomes to one line per point, so a mismatch prints readably. A missing settling
// time becomes -1.000000, and to_string rounds the floating-point values to six decimals.
std::string Outcomes(const std::vector<PointOutcome>& outcomes) {
    std::string text;
    for (const PointOutcome& o : outcomes) {
        text += std::to_string(o.Reported) + " " + std::to_string(o.Last.Steps) + " " +
                std::to_string(o.Last.Iae) + " " +
                std::to_string(o.Last.SettlingTime.value_or(-1.0)) + "\n";
    }
    return text;
}

class PointsTogether : public testing::TestWithParam<TogetherRow> {};

// WritePoint, called for one point after another, provides the reference that WritePoints must
// reproduce for the same range.
TEST_P(PointsTogether, WriteWhatThePointsWriteOneAtATime) {
    const TogetherRow& row = GetParam();
    TraceOptions options;
    options.Separator = U',';
    options.Summary = true;
    options.Runs = row.Runs;
    // The replaced texts must be in place before the grid is built, since it is constructed from
    // options.Texts.
    for (const auto& [input, text] : row.Texts) {
        options.Texts[Slot(input)] = text;
    }
    const SweepGrid grid(options.Texts, row.Axes, options.Separator);
    const ReportShown shown = [](std::string_view report) { return std::string(report); };
    // Ranges of 1 to 7 points: one lane, two to four side by side, and four plus a remainder.
    for (std::uint64_t count = 1; count <= 7; ++count) {
        // Ranges of one length lie end to end, and points too few for a full range are left out:
        // with 20 points and a count of 7, the ranges start at 0 and 7, as 14 + 7 exceeds 20.
        for (std::uint64_t first = 0; first + count <= grid.PointCount(); first += count) {
            // One recorder serves all points of the range, so the order between points is compared
            // too.
            RecordedOutput alone;
            std::vector<PointOutcome> aloneOutcomes;
            for (std::uint64_t point = first; point < first + count; ++point) {
                InputTexts texts;
                grid.TextsAt(point, texts);
                aloneOutcomes.push_back(WritePoint(options, grid, texts, alone, shown));
            }
            RecordedOutput together;
            const std::vector<PointOutcome> togetherOutcomes =
                WritePoints(options, grid, first, first + count, together, shown);
            ASSERT_EQ(together.Text, alone.Text) << count << " points from " << first;
            ASSERT_EQ(Outcomes(togetherOutcomes), Outcomes(aloneOutcomes))
                << count << " points from " << first;
        }
    }
}

// The final lambda uses each row's name as the test's name, so names must be unique and hold no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, PointsTogether,
    testing::Values(
        TogetherRow{"GainsOfOneRunEach",
                    {{FieldInput::Kp, 0.0, 3.0, 5}, {FieldInput::Ki, 0.0, 2.0, 4}},
                    {},
                    1},
        TogetherRow{"SeveralRunsCarryTheOutputOn", {{FieldInput::Kd, 0.0, 1.0, 13}}, {}, 3},
        TogetherRow{
            "SomeRunsOverflowAtDifferentSteps", {{FieldInput::Kd, 1e300, 1e306, 14}}, {}, 2},
        TogetherRow{"StartUpFailsAndRunsStillHappen",
                    {{FieldInput::Kp, 0.0, 1.0, 9}},
                    {{FieldInput::InitialOutput, "abc"}},
                    2},
        TogetherRow{"AFieldIsNoNumberSoNoRunHasSteps",
                    {{FieldInput::Ki, 0.0, 1.0, 9}},
                    {{FieldInput::Kp, "x"}},
                    1},
        TogetherRow{"TooManyRunsToKeepSoOneAtATime", {{FieldInput::Kp, 0.0, 1.0, 6}}, {}, 17},
        TogetherRow{"NoRuns", {{FieldInput::Kp, 0.0, 1.0, 6}}, {}, 0}),
    [](const testing::TestParamInfo<TogetherRow>& info) { return info.param.Name; });

} // namespace
